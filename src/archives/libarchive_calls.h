#pragma once
// libarchive's functions, found in its shared library the first time an
// archive is read rather than when the program starts: the library and the
// libraries it needs (compression, XML, Unicode) cost a short run such as
// `dir` of one image more than the image's reading itself, and most runs
// read no archive at all.
#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace vorlip {

struct LibArchiveCalls {
  decltype(&::archive_read_new) archive_read_new;
  decltype(&::archive_read_free) archive_read_free;
  decltype(&::archive_read_support_filter_all) archive_read_support_filter_all;
  decltype(&::archive_read_support_format_all) archive_read_support_format_all;
  decltype(&::archive_read_support_format_raw) archive_read_support_format_raw;
  decltype(&::archive_read_open_filename) archive_read_open_filename;
  decltype(&::archive_read_open_memory) archive_read_open_memory;
  decltype(&::archive_read_next_header) archive_read_next_header;
  decltype(&::archive_read_data) archive_read_data;
  decltype(&::archive_read_data_skip) archive_read_data_skip;
  decltype(&::archive_error_string) archive_error_string;
  decltype(&::archive_format) archive_format;
  decltype(&::archive_filter_count) archive_filter_count;
  decltype(&::archive_version_details) archive_version_details;
  decltype(&::archive_entry_filetype) archive_entry_filetype;
  decltype(&::archive_entry_pathname) archive_entry_pathname;
  decltype(&::archive_entry_pathname_utf8) archive_entry_pathname_utf8;
  decltype(&::archive_entry_size) archive_entry_size;
  decltype(&::archive_entry_size_is_set) archive_entry_size_is_set;
};

// The functions, loaded once (safe from any thread); null when the library
// is not installed or lacks one of them.
const LibArchiveCalls* LoadLibArchive();

// Why LoadLibArchive() gave null, in words.
std::string LibArchiveMissingReason();

}  // namespace vorlip
