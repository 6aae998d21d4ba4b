// The diphone database: the index read whole into memory, the data file held open, the two
// directories from the settings, and the loading of all speech data.
#include <cstring>

#include "common/files.h"
#include "common/programend.h"
#include "synth/synth.h"
#include "synth/synthinternal.h"
#include "translator/rules.h"

static const char* const settingsFile = "VERBIA.INI";
static const char* const settingsSection = "TRADUTOR";
static const char* const defaultLettersDirectory = "c:\\verbia\\som\\letras";
static const char* const defaultDiphoneDirectory = "c:\\verbia\\som\\difones";
constexpr int dosDirectoryBytes = 260;  // a current directory as dosGetCurrentDir gives it
// One slot for each remember call in loadDiphoneDatabase, so the list cannot run out during a
// load.
constexpr int rememberedDrives = 3;     // the start drive, the letters drive, the diphones drive

// The index bytes are not wiped on release; indexLoaded alone says whether they may be searched.
// HFILE_ERROR in dataFile means no file is open, and each close here is guarded by that test.
static struct {
  bool indexLoaded = false;
  int recordCount = 0;
  int32_t indexBytes = 0;
  uint8_t index[diphoneIndexLimitBytes];  // the whole .IND file while loaded
  HFILE dataFile = HFILE_ERROR;
  ShortText notLoaded;  // the folder or file the last load could not read
} database;

const ShortText& speechDataNotLoaded() { return database.notLoaded; }

int diphoneRecordCount() { return database.indexLoaded ? database.recordCount : 0; }
bool diphoneIndexLoaded() { return database.indexLoaded; }

// ---- directories ---------------------------------------------------------------------------------

struct RememberedDirectory {
  // A negative drive also marks a free slot in the list that remember fills.
  int drive = -1;  // 0 = A:
  char path[dosDirectoryBytes] = {};
};

// "c:\som" gives 2; a path without a colon in second place, or with no letter before it, gives -1.
static int driveOf(const ShortText& path) {
  uint8_t letter = textAt(path, 1);
  if (textAt(path, 2) != ':') return -1;
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

// The current directory of drive (0 = A:) as "X:\PATH"; false when the drive has none.
static bool currentDirectoryOf(int drive, RememberedDirectory& out) {
  char buffer[dosDirectoryBytes] = {};
  // The call numbers drives from 1, this file from 0. A failure returns before out.drive is set,
  // so a slot passed in by remember stays free.
  if (dosGetCurrentDir(drive + 1, buffer, dosDirectoryBytes) != 0) return false;
  out.drive = drive;
  out.path[0] = static_cast<char>('A' + drive);
  out.path[1] = ':';
  int n = 2;
  // The separator is added only when the returned path lacks one, so both forms end up as
  // "X:\PATH".
  if (buffer[0] != '\\') out.path[n++] = '\\';
  for (int i = 0; buffer[i] != 0 && n < dosDirectoryBytes - 1; ++i) out.path[n++] = buffer[i];
  out.path[n] = 0;
  return true;
}

// A drive already in the list keeps its first entry, and a negative drive is ignored, so callers
// may pass the same drive twice.
static void remember(RememberedDirectory* list, int drive) {
  if (drive < 0) return;
  for (int i = 0; i < rememberedDrives; ++i) {
    if (list[i].drive == drive) return;
  }
  for (int i = 0; i < rememberedDrives; ++i) {
    if (list[i].drive < 0) {
      currentDirectoryOf(drive, list[i]);
      return;
    }
  }
}

// A relative setting is taken against the drive and directory current when the load started, so
// the order in which the load changes directories cannot change what a value means.
static ShortText resolveDirectory(const ShortText& value, int startDrive, const RememberedDirectory* list) {
  int drive = driveOf(value);
  ShortText rest = drive >= 0 ? textCopy(value, 3, shortTextCapacity) : value;
  if (drive < 0) drive = startDrive;
  // These values need no current directory. With start drive C, "\som" becomes "C:\som", while
  // "d:\som" already names its drive and comes back unchanged.
  if (textAt(rest, 1) == '\\' || drive < 0) {
    if (driveOf(value) >= 0 || drive < 0) return value;
    ShortText full = shortText("A:");
    full.chars[0] = static_cast<char>('A' + drive);
    textAppend(full, rest);
    return full;
  }
  // What is left is relative to a drive's current directory. If C was in C:\APP at the start,
  // "som" gives "C:\APP\som"; "d:som" is joined in the same way to the directory remembered for D.
  RememberedDirectory base;
  bool known = false;
  for (int i = 0; i < rememberedDrives; ++i) {
    if (list[i].drive == drive) {
      base = list[i];
      known = true;
    }
  }
  if (!known && !currentDirectoryOf(drive, base)) return value;
  ShortText full = shortText(base.path);
  // A base that is a drive's root, such as "C:\", already ends in a backslash and must not get a
  // second one.
  if (textAt(full, full.length) != '\\') textAppendChar(full, '\\');
  textAppend(full, rest);
  return full;
}

static ShortText readDirectorySetting(const char* key, const char* defaultValue) {
  char buffer[settingsValueBytes] = {};
  GetPrivateProfileString(settingsSection, key, defaultValue, buffer, settingsValueBytes, settingsFile);
  ShortText value = shortText(buffer);
  textTruncate(value, directoryLimit);
  return value;
}

// The length is tested first so that textAt is not asked for position 0 of an empty text.
static void appendBackslash(ShortText& directory) {
  if (directory.length > 0 && textAt(directory, directory.length) == '\\') return;
  if (directory.length < directoryLimit) textAppendChar(directory, '\\');
}

// Tries to make the directory current (the test that it exists); the drive stays as it is.
static bool directoryExists(const ShortText& directory) {
  char path[fileNameLimit + 1];
  ShortText bare = directory;
  // "C:\X\" is changed into as "C:\X"; a root keeps its backslash.
  if (bare.length > 1 && textAt(bare, bare.length) == '\\' && textAt(bare, bare.length - 1) != ':') {
    textTruncate(bare, bare.length - 1);
  }
  fileLayerName(bare, path);
  if (path[0] == 0) return false;
  // Success leaves this directory current on its drive, so a caller has to put the old one back;
  // loadDiphoneDatabase does it through restoreDirectories.
  return dosChangeDir(path) == 0;
}

static void restoreDirectories(int startDrive, const RememberedDirectory* list) {
  // The other drives first, then the start drive's directory and the start drive itself.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < rememberedDrives; ++i) {
      if (list[i].drive < 0) continue;
      // Pass 0 skips the start drive and pass 1 skips the others. With start drive 2, an entry for
      // drive 3 is handled in pass 0 and the entry for drive 2 in pass 1.
      if ((list[i].drive == startDrive) != (pass == 1)) continue;
      if (dosChangeDir(list[i].path) != 0) fatalRuntimeError(errorChangeDirectory, "loadDiphoneDatabase");
    }
  }
  if (startDrive >= 0 && dosGetDrive() != startDrive) {
    if (dosSetDrive(startDrive) != 0) fatalRuntimeError(errorChangeDirectory, "loadDiphoneDatabase");
  }
}

// ---- loading ----------------------------------------------------------------------------------------

static bool loadIndexFile(const ShortText& path) {
  // A file that cannot be opened, or is too large, returns false and leaves indexLoaded as the
  // caller cleared it; a failed size query or read goes to fatalRuntimeError instead.
  HFILE file = openFileForReading(path);
  if (file == HFILE_ERROR) return false;
  int32_t size = fileSize(file);
  if (size < 0) fatalRuntimeError(errorDiskRead, "loadDiphoneDatabase");
  // The index is held in one 16-bit block: a larger file is refused whole rather than cut.
  if (size > diphoneIndexLimitBytes) {
    _lclose(file);
    return false;
  }
  // An empty file skips the read and still counts as loaded, with no records, so each lookup
  // simply finds nothing.
  if (size > 0) {
    UINT got = _lread(file, database.index, static_cast<UINT>(size));
    if (got != static_cast<UINT>(size)) fatalRuntimeError(errorDiskRead, "loadDiphoneDatabase");
  }
  _lclose(file);
  database.indexBytes = size;
  // Integer division: bytes after the last whole record are not counted and so never searched.
  database.recordCount = size / diphoneRecordBytes;
  // Set only after the whole file has been read, so lookups cannot see a half-filled index.
  database.indexLoaded = true;
  return true;
}

// Both settings are made absolute before any directory is changed; then the letters folder, the
// diphones folder, the index and the data file are tried in that order, stopping at the first that
// fails.
bool loadDiphoneDatabase() {
  SynthSettings& settings = synthSettings();
  database.indexLoaded = false;
  database.recordCount = 0;
  bool result = false;

  RememberedDirectory remembered[rememberedDrives];
  int startDrive = dosGetDrive();
  // Must come before the first directoryExists, which changes the current directory that is being
  // saved here.
  remember(remembered, startDrive);

  ShortText letters = readDirectorySetting("dirLetras", defaultLettersDirectory);
  ShortText diphones = readDirectorySetting("DIRDIFONES", defaultDiphoneDirectory);
  // A setting without a drive letter falls back to the start drive, which is already in the list
  // and takes no second slot.
  remember(remembered, driveOf(letters) >= 0 ? driveOf(letters) : startDrive);
  remember(remembered, driveOf(diphones) >= 0 ? driveOf(diphones) : startDrive);
  letters = resolveDirectory(letters, startDrive, remembered);
  diphones = resolveDirectory(diphones, startDrive, remembered);
  textTruncate(letters, directoryLimit);
  textTruncate(diphones, directoryLimit);

  // The loop runs once; it exists so that a break from a failed step still reaches
  // restoreDirectories below.
  do {
    settings.synthLettersDirectory = letters;
    // The name is stored before each attempt, so after a break notLoaded holds exactly the item
    // that failed.
    database.notLoaded = letters;
    if (!directoryExists(letters)) break;
    appendBackslash(settings.synthLettersDirectory);
    settings.diphoneDirectory = diphones;
    database.notLoaded = diphones;
    if (!directoryExists(diphones)) break;
    appendBackslash(settings.diphoneDirectory);

    // The index and the data file share this base and differ only in extension, so
    // diphoneDatabaseName must be set before the load.
    ShortText base = settings.diphoneDirectory;
    textAppend(base, settings.diphoneDatabaseName);
    ShortText indexPath = base;
    textAppend(indexPath, ".IND");
    database.notLoaded = indexPath;
    if (!loadIndexFile(indexPath)) break;

    ShortText dataPath = base;
    textAppend(dataPath, ".DIF");
    // A repeated load closes the handle of the previous one before it is overwritten.
    if (database.dataFile != HFILE_ERROR) _lclose(database.dataFile);
    database.notLoaded = dataPath;
    database.dataFile = openFileForReading(dataPath);
    result = database.dataFile != HFILE_ERROR;
  } while (false);
  if (result) textClear(database.notLoaded);

  restoreDirectories(startDrive, remembered);
  return result;
}

// ---- lookup -----------------------------------------------------------------------------------------

static void decodeRecord(int number, DiphoneRecord& record) {
  // A record is a length byte, the name from byte 1, a two-byte size at 9 and a four-byte offset
  // at 11, both low byte first: 0x34, 0x12 reads as 0x1234. The length is clamped so the copy
  // stays within the name field. The caller must pass a number below recordCount.
  const uint8_t* bytes = database.index + number * diphoneRecordBytes;
  record.nameLength = bytes[0] > diphoneNameLimit ? diphoneNameLimit : bytes[0];
  std::memcpy(record.name, bytes + 1, record.nameLength);
  record.name[record.nameLength] = 0;
  record.size = static_cast<uint16_t>(bytes[9] | (bytes[10] << 8));
  // The bytes are joined as unsigned values, since shifting a high top byte left by 24 could
  // overflow a signed int.
  record.offset =
      static_cast<int32_t>(static_cast<uint32_t>(bytes[11]) | (static_cast<uint32_t>(bytes[12]) << 8) |
                           (static_cast<uint32_t>(bytes[13]) << 16) | (static_cast<uint32_t>(bytes[14]) << 24));
}

// Byte order, a name that begins a longer one first; <0, 0, >0 as the wanted name sorts before,
// equal to, or after the record's.
static int compareName(const ShortText& wanted, int number) {
  // Works on the raw index bytes, with the same length clamp as decodeRecord, so the search
  // decodes only the record it finds.
  const uint8_t* bytes = database.index + number * diphoneRecordBytes;
  int length = bytes[0] > diphoneNameLimit ? diphoneNameLimit : bytes[0];
  int common = wanted.length < length ? wanted.length : length;
  for (int i = 0; i < common; ++i) {
    // Going through uint8_t makes accented characters sort above ASCII even where char is signed,
    // matching the unsigned index bytes.
    int a = static_cast<uint8_t>(wanted.chars[i]);
    int b = bytes[1 + i];
    if (a != b) return a - b;
  }
  // With the shared part equal, length decides: "AB" against "ABA" gives 2 - 3 = -1, so the
  // shorter name sorts first.
  return wanted.length - length;
}

// A binary search, so the index file must already be sorted in compareName's order. Only a..z are
// raised to capitals; other bytes are compared as given. When nothing matches, record is left
// untouched.
bool findDiphone(const ShortText& name, DiphoneRecord& record) {
  if (!database.indexLoaded) return false;
  ShortText wanted = name;
  textTruncate(wanted, groupNameLimit);
  for (int i = 0; i < wanted.length; ++i) {
    char c = wanted.chars[i];
    if (c >= 'a' && c <= 'z') wanted.chars[i] = static_cast<char>(c - 'a' + 'A');
  }
  if (wanted.length > diphoneNameLimit) return false;  // no record holds more than 8 characters
  // With no records high starts at -1 and the loop is skipped. With five records the first probe
  // is number 2, and a smaller wanted name then leaves 0 and 1.
  int low = 0, high = database.recordCount - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = compareName(wanted, middle);
    if (order == 0) {
      decodeRecord(middle, record);
      return true;
    }
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return false;
}

// The offset counts from the start of the data file. It is checked even when count is zero or
// less, in which case nothing is read; a short read is treated as a disk error.
void readDataBytes(int32_t offset, int32_t count, uint8_t* destination) {
  if (database.dataFile == HFILE_ERROR) fatalRuntimeError(errorFileNotOpen, "readDiphoneSamples");
  if (_llseek(database.dataFile, offset, 0) != offset || offset < 0) {
    fatalRuntimeError(errorDiskRead, "readDiphoneSamples");
  }
  if (count <= 0) return;
  UINT got = _lread(database.dataFile, destination, static_cast<UINT>(count));
  if (got != static_cast<UINT>(count)) fatalRuntimeError(errorDiskRead, "readDiphoneSamples");
}

// The count is used as given, without looking at record.size, so destination must have room for
// count bytes.
void readDiphoneSamples(const DiphoneRecord& record, int32_t count, uint8_t* destination) {
  readDataBytes(record.offset, count, destination);
}

// ---- the whole of the speech data -------------------------------------------------------------------

void freeSpeechData() {
  // Also usable after a load that stopped halfway: the data file is closed only if open, and its
  // handle is reset so a second call does not close it again. notLoaded keeps its text.
  releaseSynthesisBlock();
  releaseRulesAndExceptions();
  if (database.dataFile != HFILE_ERROR) _lclose(database.dataFile);
  database.dataFile = HFILE_ERROR;
  database.indexLoaded = false;
  database.recordCount = 0;
  database.indexBytes = 0;
}

// Returns 0 on success, 1 when the database failed and 2 for either the rules or the exceptions;
// speechDataNotLoaded tells those two apart. After a failure, what was already loaded stays until
// freeSpeechData.
int loadSpeechData() {
  if (!loadDiphoneDatabase()) return 1;
  // Valid only after loadDiphoneDatabase, which sets this directory and ends it with a backslash
  // for the file name to follow.
  ShortText rules = synthSettings().diphoneDirectory;
  textAppend(rules, "regras.rgr");
  database.notLoaded = rules;
  if (!loadRules(rules)) return 2;
  ShortText exceptions = synthSettings().diphoneDirectory;
  textAppend(exceptions, "portug.exc");
  database.notLoaded = exceptions;
  if (!loadExceptions(exceptions)) return 2;
  textClear(database.notLoaded);
  // Requested last, so a failed load returns without having asked for the block.
  obtainSynthesisBlock();
  return 0;
}

// Drops the database alone: the rules, the exceptions and the synthesis block stay. Afterwards
// findDiphone returns false and readDataBytes takes its file-not-open error.
void markDatabaseAbsent() {
  if (database.dataFile != HFILE_ERROR) _lclose(database.dataFile);
  database.dataFile = HFILE_ERROR;
  database.indexLoaded = false;
  database.recordCount = 0;
}
