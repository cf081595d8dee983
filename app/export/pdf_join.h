// Joins PDF files into one, their pages in the order they are added, with
// their link annotations and named link targets. Files are read as they are
// added, so that a join of parts printed one after another is mostly done
// when the last one is. Plain C++; one thread at a time.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <filesystem>
#include <memory>
#include <vector>

namespace agendo::ui {

class PdfJoin {
public:
    PdfJoin();
    ~PdfJoin();

    // Appends the pages of `part`. Throws std::runtime_error naming the file that couldn't be read.
    void add(const std::filesystem::path& part);
    // Writes the pages added to `target`, replacing what it holds. Throws
    // std::runtime_error naming the file that couldn't be written.
    void write(const std::filesystem::path& target);

private:
    QPDF joined_;
    QPDFObjectHandle destinations_;
    // The copies refer to their sources until written.
    std::vector<std::unique_ptr<QPDF>> sources_;
};

}  // namespace agendo::ui
