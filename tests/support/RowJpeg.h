#pragma once

// A JPEG written a row at a time from a function that fills each row: a picture of hundreds of
// megapixels (a phone's largest) without the picture ever held whole. For the tests and the
// benchmarks that need one.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

// `fill(y, row)` sets the row's `width` pixels of three bytes (red, green, blue). With an
// orientation tag (2 to 8) its EXIF segment holds that tag alone, as a phone writes it. False
// when the file cannot be written.
inline bool writeJpegByRows(const std::filesystem::path& path, int width, int height, int quality,
                            const std::function<void(int, std::uint8_t*)>& fill,
                            int orientation = 1) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (orientation > 1 && orientation <= 8) {
        // A big-endian TIFF structure whose first directory holds the orientation alone.
        const std::uint8_t exif[] = {'E',  'x',
                                     'i',  'f',
                                     0,    0,
                                     'M',  'M',
                                     0x00, 0x2A,
                                     0x00, 0x00,
                                     0x00, 0x08,
                                     0x00, 0x01,
                                     0x01, 0x12,
                                     0x00, 0x03,
                                     0x00, 0x00,
                                     0x00, 0x01,
                                     0x00, std::uint8_t(orientation),
                                     0x00, 0x00,
                                     0x00, 0x00,
                                     0x00, 0x00};
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        fill(int(info.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

}  // namespace testsupport
