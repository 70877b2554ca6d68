// Outputs read back: XML and HTML parsed with libxml2 and queried with XPath,
// ODF packages opened with libzip.
#pragma once

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "host/convert/document_writer.h"

namespace convert_test {

class ParsedXml {
  public:
    // Null, with what is wrong in error, unless text is a well-formed XML
    // document with its namespaces declared (html: an HTML document with a
    // root element; libxml2 knows no HTML5 elements such as <header> and
    // complains of them, so its complaints are not heard).
    static std::unique_ptr<ParsedXml> Parse(const std::string& text, bool html,
                                            std::string& error) {
        if (text.empty()) {
            error = "empty";
            return nullptr;
        }
        std::unique_ptr<ParsedXml> parsed(new ParsedXml);
        error.clear();
        xmlSetStructuredErrorFunc(&error, &Collect);
        const int size = static_cast<int>(text.size());
        if (html) {
            htmlParserCtxtPtr context = htmlNewParserCtxt();
            xmlSetStructuredErrorFunc(nullptr, nullptr);
            parsed->document_ =
                htmlCtxtReadMemory(context, text.data(), size, "out.html", "UTF-8",
                                   HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
            htmlFreeParserCtxt(context);
            if (parsed->document_ && xmlDocGetRootElement(parsed->document_) == nullptr)
                error = "no root element";
        } else {
            xmlParserCtxtPtr context = xmlNewParserCtxt();
            parsed->document_ =
                xmlCtxtReadMemory(context, text.data(), size, "out.xml", nullptr, XML_PARSE_NONET);
            if (!context->wellFormed || !context->nsWellFormed) error += "not well-formed";
            xmlFreeParserCtxt(context);
        }
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        if (parsed->document_ == nullptr && error.empty()) error = "no document";
        if (!error.empty()) return nullptr;
        return parsed;
    }

    ~ParsedXml() { xmlFreeDoc(document_); }

    // The string values of what the XPath expression selects (ODF prefixes
    // bound).
    std::vector<std::string> All(const std::string& xpath) const {
        std::vector<std::string> values;
        xmlXPathContextPtr context = xmlXPathNewContext(document_);
        for (const auto& [prefix, uri] : kNamespaces) {
            xmlXPathRegisterNs(context, BAD_CAST prefix, BAD_CAST uri);
        }
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
        if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar* value = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                values.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
                xmlFree(value);
            }
        } else if (result != nullptr) {
            xmlChar* value = xmlXPathCastToString(result);
            values.emplace_back(reinterpret_cast<const char*>(value));
            xmlFree(value);
        }
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return values;
    }
    // The first value, or "" when nothing is selected.
    std::string One(const std::string& xpath) const {
        const std::vector<std::string> values = All(xpath);
        return values.empty() ? "" : values[0];
    }

  private:
    ParsedXml() = default;
    static void Collect(void* sink, xmlErrorPtr problem) {
        if (problem->level < XML_ERR_ERROR) return;
        *static_cast<std::string*>(sink) += std::to_string(problem->line) + ": " + problem->message;
    }

    static constexpr std::pair<const char*, const char*> kNamespaces[] = {
        {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
        {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
        {"dc", "http://purl.org/dc/elements/1.1/"},
        {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    };
    xmlDocPtr document_ = nullptr;
};

struct ZipEntry {
    std::string name;
    bool stored = false;  // not compressed
    std::string data;
};

// The entries of a zip file in their order; empty when it is no zip file.
inline std::vector<ZipEntry> ReadZip(const std::string& bytes) {
    std::vector<ZipEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (archive == nullptr) {
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        ZipEntry entry{stat.name, stat.comp_method == ZIP_CM_STORE, std::string(stat.size, '\0')};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file != nullptr) {
            zip_fread(file, entry.data.data(), stat.size);
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    zip_error_fini(&error);
    return entries;
}

inline std::string EntryData(const std::vector<ZipEntry>& entries, const std::string& name) {
    for (const ZipEntry& entry : entries) {
        if (entry.name == name) return entry.data;
    }
    return "";
}

// Valid UTF-8 without control characters other than tab, CR and LF.
inline bool IsCleanUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        }
        if (length == 1 && lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
            return false;
        i += length;
    }
    return true;
}

// Whether bytes are a whole output of the format: XML and HTML that parse,
// an ODF package whose XML parts all parse, clean UTF-8 text.
inline ::testing::AssertionResult IsWellFormed(convert::OutputFormat format,
                                               const std::string& bytes) {
    std::string error;
    switch (format) {
        case convert::OutputFormat::kText:
            if (IsCleanUtf8(bytes)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not clean UTF-8 text";
        case convert::OutputFormat::kHtml:
            // Written so that it is well-formed XML too, which an HTML
            // parser would not tell: every element closed where it should be.
            if (!ParsedXml::Parse(bytes, false, error)) {
                return ::testing::AssertionFailure() << "as XML: " << error;
            }
            [[fallthrough]];
        case convert::OutputFormat::kFodt:
            if (ParsedXml::Parse(bytes, format == convert::OutputFormat::kHtml, error)) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << error;
        case convert::OutputFormat::kOdt: {
            const std::vector<ZipEntry> entries = ReadZip(bytes);
            if (entries.size() != 5) return ::testing::AssertionFailure() << "not a whole package";
            for (const ZipEntry& entry : entries) {
                if (entry.name == "mimetype") continue;
                if (!ParsedXml::Parse(entry.data, false, error)) {
                    return ::testing::AssertionFailure() << entry.name << ": " << error;
                }
            }
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no such format";
}

}  // namespace convert_test
