// Text conversion for the host's output: the runtime's names are wide strings, the console takes UTF-8.
#pragma once

#include <string>

std::string kvhostNarrow(const std::wstring& text);
std::string kvhostNarrow(const wchar_t* text);
