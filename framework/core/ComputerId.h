// The computer id: a 16-character text, stable for one computer, stored as
// the setting "computerid" and compared with the hidden cheat code.
#ifndef VELM_FRAMEWORK_CORE_COMPUTERID_H
#define VELM_FRAMEWORK_CORE_COMPUTERID_H

#include <cstdint>

#include "framework/core/str.h"

// Length of every computer id.
const int32_t kComputerIdLength = 16;

// From the hardware address of the first network adapter the system lists;
// when no adapter address can be read, from the first 8 bytes of a new GUID
// (then it differs from run to run). Uses ReadFirstAdapterAddress and
// NewGuidWords, which the Windows build defines in velm_core_win32.
str MakeComputerId();

// The id of an address of 1 or more bytes: the address completed to 8 bytes
// from its own bytes (byte i is byte i % length; longer addresses use their
// first 8), each byte and the one after it (the last pairs with the first)
// giving one upper-case and one lower-case letter. Empty for no bytes.
str ComputerIdFromAddress(const uint8_t* address, int32_t length);

// Platform part: copies the first adapter's hardware address (at most 8
// bytes) to out and its length to *length; false when there is none or the
// list cannot be read. Windows asks the IP helper's adapter list.
bool ReadFirstAdapterAddress(uint8_t out[8], int32_t* length);

#endif  // VELM_FRAMEWORK_CORE_COMPUTERID_H
