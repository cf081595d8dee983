#include "export/pdf_join.h"

#include "regular_file.h"

#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace agendo::ui {

PdfJoin::PdfJoin(int files) : places_(std::size_t(files))
{
    joined_.emptyPDF();
}

PdfJoin::~PdfJoin() = default;

void PdfJoin::add(int place, const std::filesystem::path& file)
{
    Source read;
    QPDF& source = *read.pdf;
    std::vector<QPDFObjectHandle> pages;
    try {
        if (const std::error_code error = scrivlet::files::readRegularFile(file, *read.bytes))
            throw std::runtime_error(error.message());
        source.processMemoryFile(file.c_str(), read.bytes->data(), read.bytes->size());
        // A page copied on its own leaves behind what it inherits from its page tree.
        source.pushInheritedAttributesToPage();
        pages = source.getAllPages();
        // Parsed here, beside the other reads, the copy below only copies:
        // half the time the joined file is held (~65 against ~35 ms per 100 pages).
        for (QPDFObjectHandle& object : source.getAllObjects()) object.getTypeCode();
    } catch (const std::exception& error) {
        throw std::runtime_error("can't read " + file.string() + ": " + error.what());
    }
    const std::lock_guard lock(copying_);
    // The copies refer to it until written.
    sources_.push_back(std::move(read));
    Copied& copied = places_.at(std::size_t(place));
    for (const QPDFObjectHandle& page : pages) copied.pages.push_back(joined_.copyForeignObject(page));
    // Links inside the document name their targets in the catalog; the
    // copied pages stand in for the ones the targets point at.
    QPDFObjectHandle named = source.getRoot().getKey("/Dests");
    if (!named.isDictionary()) return;
    for (const std::string& name : named.getKeys()) {
        QPDFObjectHandle value = named.getKey(name);
        // Only indirect objects cross documents.
        if (!value.isIndirect()) value = source.makeIndirectObject(value);
        copied.destinations.emplace_back(name, joined_.copyForeignObject(value));
    }
}

void PdfJoin::write(const std::filesystem::path& target)
{
    QPDFObjectHandle destinations = QPDFObjectHandle::newDictionary();
    for (const Copied& copied : places_) {
        for (const QPDFObjectHandle& page : copied.pages) joined_.addPage(page, false);
        for (const auto& [name, value] : copied.destinations) destinations.replaceKey(name, value);
    }
    if (!destinations.getKeys().empty()) joined_.getRoot().replaceKey("/Dests", joined_.makeIndirectObject(destinations));
    try {
        QPDFWriter writer(joined_, target.c_str());
        writer.write();
    } catch (const std::exception& error) {
        throw std::runtime_error("can't write " + target.string() + ": " + error.what());
    }
}

}  // namespace agendo::ui
