#pragma once

#include <filesystem>
#include <string>

namespace foundation {
template <class T>
class Shared;
}

// Where the filter engine keeps its files (C = caches folder, T = temporary folder):
//   C/filters.dat            the filter list's archive
//   C/filters/low/N/, C/filters/high/N/   the unpacked package of filter N, with
//                            11/ and 34/ (square and 3:4), each with normal/ and face/
//   C/thumbnail/             the strip thumbnails of every filter, flat
//   T/filters/N, T/thumbnail/N   archives while they download
// and the path and folder helpers the filter engine and the rewards screens share.
class FileNameManager {
  public:
    using Path = std::filesystem::path;

    static FileNameManager& sharedManager();

    // C/filters/high when the user default "cameraSetting_HighResolution" is set, else
    // C/filters/low; read once, when the shared instance is made.
    const Path& pathPrefix() const { return pathPrefix_; }
    // "34/" when the user default "cameraSetting_Aspect" is set, else "11/".
    const std::string& pathSuffix() const { return pathSuffix_; }

    // The package folder of N with the aspect's subfolder and a closing "/": in the
    // prefix's resolution folder when N is unpacked there, else in the other resolution
    // folder when N is unpacked there, else in the prefix's.
    std::string getFilterFullPath(const std::string& directoryName) const;

    static Path getDocumentDirectory(const std::string& name);
    static Path getCachesDirectory(const std::string& name);
    static Path getTempDirectory(const std::string& name);
    // Creates the folder when nothing is at the path; never makes parent folders;
    // failures are ignored.
    static void makeDirectory(const Path& path);
    static void makeCachesDirectory(const std::string& name);
    static void makeDocumentDirectory(const std::string& name);
    static void makeTempDirectory(const std::string& name);
    // Removes the file or the folder with its contents; failures are ignored.
    static void deleteFileDirectory(const Path& path);
    // Moves the item; failures are ignored.
    static void moveFileDirectory(const Path& path, const Path& toPath);
    // Every ".png" replaced by "_thumb.png".
    static std::string getThumbnailFileNameAtNormalFileName(const std::string& name);

    // C/filters/low and C/filters/high.
    static Path lowResolutionDirectory();
    static Path highResolutionDirectory();

  private:
    friend class foundation::Shared<FileNameManager>;
    FileNameManager();
    void initManager();
    void updateResAsp();

    Path pathPrefix_;
    std::string pathSuffix_;
};
