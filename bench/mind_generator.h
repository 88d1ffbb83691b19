// Generator of large mind files for the benchmarks, and the resident-memory
// figure they report.
//
// Writes a file of two-line records in the mind-file format with every record
// kind (plain pairs with several sentences, the four bracket forms, the five
// tags), Windows-1251 text built from Russian-like syllables with realistic
// word and sentence lengths, and a share of repeated records so the duplicate
// check has work to do. The same count always gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace tn3::bench {

// The content of a mind file of `records` records, CR LF line ends.
std::string GenerateMindFile(std::size_t records);

// The resident memory of this process, in kB (0 when it cannot be read).
long ResidentKb();

}  // namespace tn3::bench
