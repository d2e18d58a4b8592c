#pragma once

// Bounded copy for fixed-size name and text fields: copies at most n - 1
// characters of src, fills the rest of the first n - 1 with terminators and
// always terminates at dst[n - 1], so the field never holds stale bytes.
// Does nothing for n <= 0; a null src copies as the empty text.
void Kofx_strncpy(char* dst, const char* src, int n);
