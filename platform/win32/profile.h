// Private-profile (settings file) functions: sections of key=value lines in a text file.
//
// File format as read:
// - Lines end at LF, CR LF, CR CR LF or a lone CR. A UTF-8 byte order mark at the start of the
//   file is skipped.
// - "[name]" heads a section; section and key names compare without regard to ASCII letter case;
//   the two bytes of a code page 936 character are kept together, so a second byte never folds
//   and never closes a section name.
// - "key=value": white space (blank, tab) around key and value is ignored; a value enclosed in
//   matching double or single quotes reads without them; a value holding a NUL byte ends there.
//   The first section of a name and the first matching key in it win.
// - Lines whose first non-blank byte is ';' are comments; blank lines, lines without '=' and
//   keys before the first section are skipped.
// - Every other byte passes through unchanged (texts are code page 936 bytes).
// Reads stream the file and keep a bounded part of it (the caller's buffer size of the value),
// so a huge file costs time, not memory.
//
// Location: file names are code page 936 text, as on Windows; they meet the file
// system as UTF-8, and a name that is no code page 936 text names no file (reads give the
// default, writes fail). A name without '/' is a bare name and lives in
// "$XDG_CONFIG_HOME/kornval/" (an unset or relative XDG_CONFIG_HOME means "$HOME/.config"); that
// folder is created by the first write that changes something. Any name containing '/' is used
// as it stands, relative to the current directory when relative. A symbolic link to the file is
// followed.
//
// Reads never create anything and never block on writers. A write:
// - first looks without a lock: one that would change nothing (the value is already there, the
//   key or section to delete is missing, the file is missing) succeeds at once and touches
//   nothing;
// - keeps every other line, comment and the order of the file, replaces a value in place, puts a
//   new key after the last key line of its section, appends a new section at the end, and keeps
//   the file's line ends (new lines get the first line's; a new file gets LF) and its permission
//   bits;
// - is crash-safe: it writes a temporary file ".<name>.tmp<pid>-<n>-<ns>" in the same folder,
//   syncs it and renames it over the old one, so the file is always either the old or the new
//   one; a temporary file that a writer killed mid-write left behind goes with the next write
//   that changes the file;
// - is serialised across processes and threads by an exclusive flock() on the settings file
//   itself; no lock file is made. A missing file is created empty to carry the lock and is gone
//   again if the write fails. The lock is waited for at most 2 seconds; then the write fails;
// - returns 0 and leaves the old file as it was when it fails (folder missing or not writable,
//   disk full, lock not had, out of memory) or when a section, key or value holds a line break, a
//   key holds '=', or a section or key name ends in a lone first byte of a two-byte character.
#pragma once

#include "platform/win32/types.h"

// Copies the value of `key` in `section` into `buffer`, or `defaultText` (nullptr means "", trailing
// blanks removed) when the file, section or key is missing; cuts it to `size` - 1 bytes and always
// terminates. Returns the bytes placed, terminator not counted. A null section or key (the
// Windows functions' name listings) is not supported and reads as missing. Raises nothing: a read that
// cannot be done (out of memory) gives the default.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                               DWORD size, LPCSTR fileName);

// The leading decimal number (optional sign, after white space) of the value, as the int's bits;
// a value that is no number reads as 0; a missing or empty value gives `defaultValue`.
// Digits beyond the range of int wrap modulo 2^32. Raises nothing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);

// Sets `key` in `section` to `value`, creating file, section and key as needed. A null `value`
// deletes the key, a null `key` deletes the whole section (header and every line up to the next
// header); deleting what is not there succeeds and writes nothing. Non-zero on success; raises
// nothing.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
