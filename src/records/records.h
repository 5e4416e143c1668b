#pragma once
// The record files: the best score and its holder's name, in two small files
// in the working directory.
//
// A name field holds the name file's 50 bytes exactly as read, so when that
// file has no zero byte the field has none either: never print it as a C
// string or read it beyond its 50 bytes. Show it through shown_name().

#include <cstdint>
#include <string>

#include "records/record_bytes.h"
#include "records/record_store.h"

namespace records {

// read_file: loads the best score into `max` and its holder into `name`,
// creating a missing file first from the values given.
void read_file(std::int32_t& max, char (&name)[kNameBytes]);

// The best score stored now, which another game may have stored since this
// one's read_file loaded `max`: read as read_file reads it over `max`, and
// `max` itself where the score file cannot be read. Creates nothing.
std::int32_t stored_best(std::int32_t max);

// write_file: stores `grade` as the best score and `name` as its holder's,
// both or neither, unless the files hold as high a score by now.
StoreResult write_file(std::int32_t grade, const char (&name)[kNameBytes]);

// A name field as it may be shown: never more than its 50 bytes, with control
// bytes and bytes that are no valid GBK replaced by "?", so a name file cannot
// send anything raw to the terminal.
std::string shown_name(const char (&name)[kNameBytes]);

}  // namespace records
