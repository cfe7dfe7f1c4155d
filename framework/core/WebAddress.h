// Rules for handing a web address to another program.
//
// The address may come from a page or a script, so the program opens only
// plain web addresses and passes them as one quoted argument: a "file:",
// "javascript:" or bare program name never reaches the shell, and an address
// cannot add arguments of its own.
#ifndef VELM_FRAMEWORK_CORE_WEBADDRESS_H
#define VELM_FRAMEWORK_CORE_WEBADDRESS_H

#include "framework/core/str.h"

// True when url begins with "http://" or "https://" (any case) and holds
// neither a double quote nor a control character (below 0x20, or 0x7F).
bool IsOpenableWebAddress(const char* url);

// The address as one command-line argument: url between double quotes.
// Callers check IsOpenableWebAddress first.
str QuoteArgument(const char* url);

#endif  // VELM_FRAMEWORK_CORE_WEBADDRESS_H
