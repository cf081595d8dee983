// Joins PDF files into one, with their link annotations and named link
// targets. Each file is read as it comes, in any order, into its place: a
// join of parts printed side by side is mostly done when the last one is.
// Plain C++; files are read on any threads at once, and written once all are read.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace agendo::ui {

class PdfJoin {
public:
    // Of `files` files, whose pages follow one another in the order of their places.
    explicit PdfJoin(int files);
    ~PdfJoin();

    // Reads `file` into place `place`, beside other reads. Throws
    // std::runtime_error naming the file that couldn't be read.
    void add(int place, const std::filesystem::path& file);
    // Once every add has returned: writes the pages read to `target`,
    // replacing what it holds. Throws std::runtime_error naming the file that
    // couldn't be written.
    void write(const std::filesystem::path& target);

private:
    struct Copied {
        std::vector<QPDFObjectHandle> pages;
        std::vector<std::pair<std::string, QPDFObjectHandle>> destinations;
    };

    // Read whole into memory: from a file, qpdf reads each object with a seek
    // and a read of its own, which doubled the join (260 against 130 ms per 100 pages).
    // The bytes stay where qpdf was told they are, however the source moves.
    struct Source {
        std::unique_ptr<std::string> bytes = std::make_unique<std::string>();
        std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
    };

    // Guards what follows: copying into the joined file goes one at a time.
    std::mutex copying_;
    QPDF joined_;
    std::vector<Copied> places_;
    std::vector<Source> sources_;
};

}  // namespace agendo::ui
