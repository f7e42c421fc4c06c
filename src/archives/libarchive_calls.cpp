/*
 * Opens the libarchive shared library at run time and looks its functions up by name, so this code
 * calls it through pointers and needs no link against it. The first call of either public function
 * does the loading, and both then read the same kept result. A caller gets the whole table of
 * pointers or null, with the reason as text.
 */
#include "archives/libarchive_calls.h"

#include <dlfcn.h>

#ifndef VORLIP_LIBARCHIVE_SONAME
// Must be a string literal, as the messages below join it to their own text at compile time.
#define VORLIP_LIBARCHIVE_SONAME "libarchive.so.13"
#endif

namespace vorlip {

namespace {

struct Loaded {
  LibArchiveCalls calls{};
  bool complete = false;
  std::string missing;
};

// The pointer type comes from the field passed in; dlsym checks no signature, so the field's type
// must match the library's function.
template <typename Function>
bool Find(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(::dlsym(library, name));
  return into != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // library's names from others loaded afterwards.
  void* library = ::dlopen(VORLIP_LIBARCHIVE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    loaded.missing = "archives cannot be read: " VORLIP_LIBARCHIVE_SONAME " is not installed";
    return loaded;
  }
  LibArchiveCalls& c = loaded.calls;
  // The library stays loaded for the rest of the run.
  loaded.complete = Find(library, "archive_read_new", c.archive_read_new) &&
                    Find(library, "archive_read_free", c.archive_read_free) &&
                    Find(library, "archive_read_support_filter_all", c.archive_read_support_filter_all) &&
                    Find(library, "archive_read_support_format_all", c.archive_read_support_format_all) &&
                    Find(library, "archive_read_support_format_raw", c.archive_read_support_format_raw) &&
                    Find(library, "archive_read_open_filename", c.archive_read_open_filename) &&
                    Find(library, "archive_read_open_memory", c.archive_read_open_memory) &&
                    Find(library, "archive_read_next_header", c.archive_read_next_header) &&
                    Find(library, "archive_read_data", c.archive_read_data) &&
                    Find(library, "archive_read_data_skip", c.archive_read_data_skip) &&
                    Find(library, "archive_error_string", c.archive_error_string) &&
                    Find(library, "archive_format", c.archive_format) &&
                    Find(library, "archive_filter_count", c.archive_filter_count) &&
                    Find(library, "archive_version_details", c.archive_version_details) &&
                    Find(library, "archive_entry_filetype", c.archive_entry_filetype) &&
                    Find(library, "archive_entry_pathname", c.archive_entry_pathname) &&
                    Find(library, "archive_entry_pathname_utf8", c.archive_entry_pathname_utf8) &&
                    Find(library, "archive_entry_size", c.archive_entry_size) &&
                    Find(library, "archive_entry_size_is_set", c.archive_entry_size_is_set);
  // The chain stops at the first name not found, leaving later pointers null, so one absent
  // function rejects the whole table.
  if (!loaded.complete) loaded.missing = "archives cannot be read: " VORLIP_LIBARCHIVE_SONAME " is too old";
  return loaded;
}

// A failure is kept too: later calls do not try again.
const Loaded& Once() {
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const LibArchiveCalls* LoadLibArchive() { return Once().complete ? &Once().calls : nullptr; }

// Empty when every function was found.
std::string LibArchiveMissingReason() { return Once().missing; }

}  // namespace vorlip
