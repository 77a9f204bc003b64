#pragma once

#include <stddef.h>

// The one entry point of the module built from ZXingReader.cpp, in C so that the program finds
// it with dlsym and no C++ type crosses from one to the other.
extern "C" {

// Called once for each valid symbol, with its format ("QRCode"), its text as UTF-8 (not
// terminated) and its error correction level ("L", "M", "Q" or "H").
typedef void (*lirvane_zxing_symbol_fn)(void* context, const char* format, const char* text,
                                        size_t text_size, const char* ec_level);

// Reads the QR Code symbols of an 8-bit luminance bitmap of width * height bytes, rows one after
// another. 0, or -1 when the reader failed (it then found no symbol).
int lirvane_zxing_read_qr(const unsigned char* luminance, int width, int height,
                          lirvane_zxing_symbol_fn found, void* context);
}
