#include "export/pdf_join.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace agendo::ui {

PdfJoin::PdfJoin() : destinations_(QPDFObjectHandle::newDictionary())
{
    joined_.emptyPDF();
}

PdfJoin::~PdfJoin() = default;

void PdfJoin::add(const std::filesystem::path& part)
{
    QPDF& source = *sources_.emplace_back(std::make_unique<QPDF>());
    try {
        source.processFile(part.c_str());
    } catch (const std::exception& error) {
        throw std::runtime_error("can't read " + part.string() + ": " + error.what());
    }
    QPDFPageDocumentHelper pages(joined_);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages()) pages.addPage(page, false);
    // Links inside the document name their targets in the catalog; the
    // copied pages stand in for the ones the targets point at.
    QPDFObjectHandle named = source.getRoot().getKey("/Dests");
    if (!named.isDictionary()) return;
    for (const std::string& name : named.getKeys()) {
        QPDFObjectHandle value = named.getKey(name);
        // Only indirect objects cross documents.
        if (!value.isIndirect()) value = source.makeIndirectObject(value);
        destinations_.replaceKey(name, joined_.copyForeignObject(value));
    }
}

void PdfJoin::write(const std::filesystem::path& target)
{
    if (!destinations_.getKeys().empty()) joined_.getRoot().replaceKey("/Dests", joined_.makeIndirectObject(destinations_));
    try {
        QPDFWriter writer(joined_, target.c_str());
        writer.write();
    } catch (const std::exception& error) {
        throw std::runtime_error("can't write " + target.string() + ": " + error.what());
    }
}

}  // namespace agendo::ui
