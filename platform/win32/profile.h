// Private-profile (settings file) functions: sections of key=value lines in a text file.
//
// File format as read:
// - "[name]" heads a section; section and key names compare without regard to ASCII letter case;
//   the two bytes of a code page 936 character are kept together, so a trail byte never folds
//   and never closes a section name.
// - "key=value": white space (blank, tab) around key and value is ignored; a value enclosed in
//   matching double or single quotes reads without them. The first matching section and key win.
// - Lines whose first non-blank byte is ';' are comments; blank lines, lines without '=' and
//   keys before the first section are skipped. LF and CRLF line ends both read.
// - Every other byte passes through unchanged (texts are code page 936 bytes).
//
// Location: a file name without '/' is a bare name and lives in "$XDG_CONFIG_HOME/kornval/"
// (an unset or relative XDG_CONFIG_HOME means "$HOME/.config"); that folder is created by the
// first write. Any name containing '/' is used as it stands, relative to the current directory
// when relative. A symbolic link to the file is followed.
//
// Reads never create anything and never block on writers. A write:
// - keeps every other line, comment and the order of the file, replaces a value in place, puts a
//   new key after the last key line of its section, appends a new section at the end, and keeps
//   the file's line ends (a new file gets LF) and its permission bits;
// - is crash-safe: it writes a temporary file in the same folder, syncs it and renames it over the
//   old one, so the file is always either the old or the new one (a process killed mid-write may
//   leave its temporary ".<name>.tmp*" behind);
// - is serialised across processes and threads by an exclusive lock on the companion file
//   "<file>.lock" in the same folder, which stays in place;
// - returns 0 and leaves the old file as it was when it fails (folder missing or not writable,
//   disk full) or when a section, key or value holds a line break, or a key holds '='.
#pragma once

#include "platform/win32/types.h"

// Copies the value of `key` in `section` into `buffer`, or `defaultText` (nullptr means "", trailing
// blanks removed) when the file, section or key is missing; cuts it to `size` - 1 bytes and always
// terminates. Returns the bytes placed, terminator not counted. A null section or key (the
// original's name listings) is not supported and reads as missing.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                               DWORD size, LPCSTR fileName);

// The leading decimal number (optional sign, after white space) of the value, as the int's bits;
// a value that is no number reads as 0; a missing or empty value gives `defaultValue`.
// Digits beyond the range of int wrap modulo 2^32.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);

// Sets `key` in `section` to `value`, creating file, section and key as needed. A null `value`
// deletes the key, a null `key` deletes the whole section (header and every line up to the next
// header); deleting what is not there succeeds and writes nothing. Non-zero on success.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
