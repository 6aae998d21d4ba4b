// Stress marking: the regular stress of Portuguese read from the ending of the word.
#pragma once

// Upper-cases at most one vowel of the current item (the word buffer): the one the ending says is
// stressed. Items with a written accent, without vowels, or of one vowel not ending in l stay as they
// are, and so does an item whose scan runs past its first character without a decision.
void markStress();
