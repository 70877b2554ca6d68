// Pages laid out by headless Chromium and measured there: a probe script
// added to a copy of the page finds pieces of text, measures them and
// writes its findings into the page, which --dump-dom gives back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "parsed_output.h"
#include "temp_folder.h"

namespace convert_test {

inline bool HaveChromium() {
    return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

// Where a piece of text was laid out, in CSS pixels (96 to the inch).
struct Finding {
    bool found = false;
    double left = 0, right = 0, top = 0, bottom = 0;  // the text's box in the page
    double margin = 0;                                // the left edge of its paragraph's box
    double paragraphTop = 0, paragraphBottom = 0;
    std::string fontWeight, fontStyle, verticalAlign;
    double fontSize = 0;      // pixels
    std::string fontFamily;   // as computed: "\"Liberation Mono\", ..."
    std::string tag;          // the text's element, in capitals: "STRONG"
    std::string decorations;  // "underline double,line-through solid": the element's and its
                              // ancestors' up to the paragraph, innermost first; "" for none
};

struct Probe {
    std::string key;
    std::string text;  // found within one text node: the first node that holds it
};

// The probe's findings by key; a key whose text is not on the page is not
// found. innerText: the page's text as the browser renders it.
struct Layout {
    std::map<std::string, Finding> findings;
    std::string innerText;
    const Finding& operator[](const std::string& key) const {
        static const Finding none;
        const auto found = findings.find(key);
        return found == findings.end() ? none : found->second;
    }
};

namespace browser_detail {

inline std::string JsString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
            case '\\':
                quoted += '\\';
                quoted += c;
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '<':
                quoted += "\\u003c";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

constexpr const char* kProbeScript = R"JS(
(function () {
  const lines = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const nodes = [];
  while (walker.nextNode()) {
    if (walker.currentNode.parentElement.closest("script") === null) nodes.push(walker.currentNode);
  }
  for (const [key, text] of PROBES) {
    const node = nodes.find((n) => n.data.indexOf(text) >= 0);
    if (!node) continue;
    const start = node.data.indexOf(text);
    const range = document.createRange();
    range.setStart(node, start);
    range.setEnd(node, start + text.length);
    const box = range.getBoundingClientRect();
    const element = node.parentElement;
    const paragraph = element.closest("p") || element;
    const p = paragraph.getBoundingClientRect();
    const decorations = [];
    for (let e = element; e && e !== paragraph.parentElement; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.textDecorationLine !== "none")
        decorations.push(style.textDecorationLine + " " + style.textDecorationStyle);
    }
    const style = getComputedStyle(element);
    lines.push([key, box.left + scrollX, box.right + scrollX, box.top + scrollY,
                box.bottom + scrollY, p.left + scrollX, p.top + scrollY, p.bottom + scrollY,
                style.fontWeight, style.fontStyle, style.verticalAlign,
                decorations.join(","), parseFloat(style.fontSize), style.fontFamily,
                element.tagName].join("|"));
  }
  const text = document.body.innerText;
  const out = document.createElement("pre");
  out.id = "probe-findings";
  out.textContent = lines.join("\n");
  const all = document.createElement("pre");
  all.id = "probe-text";
  all.textContent = text;
  document.body.append(out, all);
})();
)JS";

inline double Number(const std::string& text) {
    return text.empty() ? 0 : std::stod(text);
}

}  // namespace browser_detail

// Lays page out in a window width CSS pixels wide and measures probes.
inline Layout LayOut(const std::string& page, const std::vector<Probe>& probes, int width = 1200) {
    using namespace browser_detail;
    std::string script = "<script>const PROBES = [";
    for (const Probe& probe : probes) {
        script += "[" + JsString(probe.key) + "," + JsString(probe.text) + "],";
    }
    script += "];" + std::string(kProbeScript) + "</script>";
    std::string probed = page;
    const size_t end = probed.rfind("</body>");
    probed.insert(end == std::string::npos ? probed.size() : end, script);

    TempFolder folder;
    const std::filesystem::path file = folder.Write("page.html", probed);
    std::string command = "timeout 120 chromium --headless";
    if (geteuid() == 0) command += " --no-sandbox";  // Chromium's sandbox refuses root
    command +=
        " --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --user-data-dir=" +
        (folder / "profile").string() + " --window-size=" + std::to_string(width) +
        ",1000 --dump-dom file://" + file.string() + " >" + (folder / "dom").string() + " 2>" +
        (folder / "log").string();
    Layout layout;
    const int status = std::system(command.c_str());
    const std::string dom = ReadFile(folder / "dom");
    std::string error;
    const std::unique_ptr<ParsedXml> parsed = ParsedXml::Parse(dom, true, error);
    EXPECT_TRUE(status == 0 && parsed) << "chromium: " << status << " " << error << "\n"
                                       << ReadFile(folder / "log");
    if (!parsed) return layout;
    layout.innerText = parsed->One("//pre[@id='probe-text']");
    std::istringstream lines(parsed->One("//pre[@id='probe-findings']"));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
        fields.resize(15);
        Finding& finding = layout.findings[fields[0]];
        finding.found = true;
        finding.left = Number(fields[1]);
        finding.right = Number(fields[2]);
        finding.top = Number(fields[3]);
        finding.bottom = Number(fields[4]);
        finding.margin = Number(fields[5]);
        finding.paragraphTop = Number(fields[6]);
        finding.paragraphBottom = Number(fields[7]);
        finding.fontWeight = fields[8];
        finding.fontStyle = fields[9];
        finding.verticalAlign = fields[10];
        finding.decorations = fields[11];
        finding.fontSize = Number(fields[12]);
        finding.fontFamily = fields[13];
        finding.tag = fields[14];
    }
    return layout;
}

}  // namespace convert_test
