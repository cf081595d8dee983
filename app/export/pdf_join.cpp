#include "export/pdf_join.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <stdexcept>

namespace agendo::ui {

void joinPdfs(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& target)
{
    QPDF joined;
    joined.emptyPDF();
    QPDFPageDocumentHelper pages(joined);
    QPDFObjectHandle destinations = QPDFObjectHandle::newDictionary();
    // The copies refer to their sources until written.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const std::filesystem::path& part : parts) {
        QPDF& source = *sources.emplace_back(std::make_unique<QPDF>());
        try {
            source.processFile(part.c_str());
        } catch (const std::exception& error) {
            throw std::runtime_error("can't read " + part.string() + ": " + error.what());
        }
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages()) pages.addPage(page, false);
        // Links inside the document name their targets in the catalog; the
        // copied pages stand in for the ones the targets point at.
        QPDFObjectHandle named = source.getRoot().getKey("/Dests");
        if (named.isDictionary()) {
            for (const std::string& name : named.getKeys()) {
                QPDFObjectHandle value = named.getKey(name);
                // Only indirect objects cross documents.
                if (!value.isIndirect()) value = source.makeIndirectObject(value);
                destinations.replaceKey(name, joined.copyForeignObject(value));
            }
        }
    }
    if (!destinations.getKeys().empty()) joined.getRoot().replaceKey("/Dests", joined.makeIndirectObject(destinations));
    try {
        QPDFWriter writer(joined, target.c_str());
        writer.write();
    } catch (const std::exception& error) {
        throw std::runtime_error("can't write " + target.string() + ": " + error.what());
    }
}

}  // namespace agendo::ui
