// Apple Health's export.xml, streamed through expat: the BodyMass records
// among the millions of others, each with its unit and the local date and
// time written in its startDate ("2024-02-06 07:30:00 -0800").
#include <expat.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/import/app_export_fields.h"
#include "launcher/import/app_exports.h"

namespace {

constexpr std::size_t kChunk = 128 << 10;
const char* const kBodyMass = "HKQuantityTypeIdentifierBodyMass";
const char* const kNotHealth = "this is an XML file that is not an Apple Health export";

// What the callbacks share, reached through expat's user data. `sink` is borrowed from the caller
// for the length of the parse.
struct HealthParse {
  XML_Parser parser = nullptr;
  const SampleSink* sink = nullptr;
  AppExportRead result;
  // Open elements, counting the one just started: 1 is the root, 2 a direct child of it.
  int depth = 0;
};

// Ends the parse for good, with no resuming. The first reason is kept, since expat may still make
// some callbacks after the stop.
void Stop(HealthParse& parse, const std::string& why) {
  if (parse.result.error.empty())
    parse.result.error = "line " + std::to_string(XML_GetCurrentLineNumber(parse.parser)) + ": " + why;
  XML_StopParser(parse.parser, XML_FALSE);
}

// "YYYY-MM-DD", then optionally " HH:MM:SS" and the zone, which is left
// alone: the day is the one the clock showed where the weight was taken.
bool StartDate(std::string_view text, WeightSample& sample) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  int year = DigitsValue(text.substr(0, 4)), month = DigitsValue(text.substr(5, 2));
  int day = DigitsValue(text.substr(8, 2));
  // DigitsValue gives -1 for anything but digits, so the signs are checked before ValidDay sees
  // the numbers.
  if (year < 0 || month < 0 || day < 0 || !ValidDay(year, month, day)) return false;
  // "2024-02-06 07:30:00 -0800" gives day 20240206 and, below, 27000 seconds.
  sample.day = year * 10000 + month * 100 + day;
  // -1 stands for no time of day and stays for a bare date.
  sample.seconds = -1;
  if (text.size() == 10) return true;
  // Once anything follows the date, a full HH:MM:SS is required: a cut-off time is refused, not
  // taken as a bare date.
  if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T')) return false;
  sample.seconds = ClockSeconds(text.substr(11, 8));
  return sample.seconds >= 0;
}

// An attribute's text for a message; a missing attribute shows as "".
std::string Shown(const char* text) { return QuotedCell(text != nullptr ? text : ""); }

void BodyMass(HealthParse& parse, const XML_Char** attributes) {
  const char *unit = nullptr, *start = nullptr, *value = nullptr;
  // expat passes names and values in turn, ended by a null. The pointers hold only during this
  // callback, which is why the sample takes numbers from them and no text.
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], "unit") == 0) unit = a[1];
    else if (std::strcmp(a[0], "startDate") == 0) start = a[1];
    else if (std::strcmp(a[0], "value") == 0) value = a[1];
  }
  WeightSample sample;
  sample.line = long(XML_GetCurrentLineNumber(parse.parser));
  // The value is read before the unit, because ApplyUnitName multiplies what is already in the
  // sample: 80000 with "g" becomes 80 kilograms.
  if (value == nullptr || !DecimalValue(value, sample.value))
    return Stop(parse, "a body-mass record whose value " + Shown(value) + " is not a number");
  if (start == nullptr || !StartDate(start, sample))
    return Stop(parse, "a body-mass record whose startDate " + Shown(start) +
                           " is not a date such as 2024-02-06 07:30:00 -0800");
  if (unit == nullptr || !ApplyUnitName(unit, sample))
    return Stop(parse, "a body-mass record in " + Shown(unit) +
                           ", a unit SCALEPAD does not read (it reads kg, g, lb, st and oz)");
  // Reached only when value, date and unit were all readable, so `records` equals the number of
  // samples handed to the sink.
  ++parse.result.records;
  (*parse.sink)(sample);
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  HealthParse& parse = *static_cast<HealthParse*>(data);
  // Raised before any return below, because EndElement lowers it for each element, skipped ones
  // included.
  ++parse.depth;
  if (parse.depth == 1) {
    if (std::strcmp(name, "HealthData") != 0) {
      std::string root = std::string(name).substr(0, 40);
      // Set directly and not through Stop, which would put a line number in front. `recognised` is
      // still untouched here, and the root's name is cut to 40 characters to keep the message
      // short.
      parse.result.error = std::string(kNotHealth) + " (it holds <" + root + ">, not <HealthData>)";
      XML_StopParser(parse.parser, XML_FALSE);
      return;
    }
    parse.result.recognised = true;
    return;
  }
  // Records inside a correlation repeat records of the top level.
  if (parse.depth != 2 || std::strcmp(name, "Record") != 0) return;
  // The type is looked up alone first, so a record of another type costs no more than this search.
  // One without a type counts among the others.
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
    if (std::strcmp(a[0], "type") == 0) {
      if (std::strcmp(a[1], kBodyMass) == 0) return BodyMass(parse, attributes);
      break;
    }
  ++parse.result.otherRecords;
}

void XMLCALL EndElement(void* data, const XML_Char*) { --static_cast<HealthParse*>(data)->depth; }

// An export declares no entities; one that does is refused before any is
// expanded (no entity bombs).
void XMLCALL EntityDeclaration(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*) {
  HealthParse& parse = *static_cast<HealthParse*>(data);
  Stop(parse, "the file declares an entity (" + std::string(name).substr(0, 40) + "): SCALEPAD does not expand entities, " +
                  "and an Apple Health export has none");
}

}  // namespace

AppExportRead ReadAppleHealthXml(const ByteReader& read, const SampleSink& sink) {
  HealthParse parse;
  parse.sink = &sink;
  parse.result.format = "Apple Health export";
  // With no encoding given, expat goes by the document's own declaration.
  parse.parser = XML_ParserCreate(nullptr);
  if (parse.parser == nullptr) {
    parse.result.error = "out of memory";
    return parse.result;
  }
  // The callbacks write into this local object, so the parser must not be used once the function
  // has returned.
  XML_SetUserData(parse.parser, &parse);
  XML_SetElementHandler(parse.parser, StartElement, EndElement);
  XML_SetEntityDeclHandler(parse.parser, EntityDeclaration);
  XML_SetParamEntityParsing(parse.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  for (bool last = false; !last;) {
    // Bytes are read straight into expat's own buffer, which has to be asked for again before each
    // XML_ParseBuffer.
    void* buffer = XML_GetBuffer(parse.parser, int(kChunk));
    if (buffer == nullptr) {
      parse.result.error = "out of memory";
      break;
    }
    long n = read(static_cast<char*>(buffer), kChunk);
    if (n < 0) {
      parse.result.error = "cannot be read to its end";
      break;
    }
    // The empty read is still passed on, marked as the last, so that expat reports elements left
    // open: a file cut off halfway is an error, not a short export.
    last = n == 0;
    if (XML_ParseBuffer(parse.parser, int(n), last) == XML_STATUS_OK) continue;
    // An error already set came from a callback that stopped the parser; expat itself would only
    // say that parsing was aborted.
    if (parse.result.error.empty()) {
      std::string what = XML_ErrorString(XML_GetErrorCode(parse.parser));
      // Once <HealthData> was seen the file is a damaged export; before that it is taken for some
      // other XML.
      parse.result.error = parse.result.recognised
                               ? "line " + std::to_string(XML_GetCurrentLineNumber(parse.parser)) +
                                     ": the XML is damaged here (" + what + ")"
                               : std::string(kNotHealth) + " (line " +
                                     std::to_string(XML_GetCurrentLineNumber(parse.parser)) + ": " + what + ")";
    }
    break;
  }
  if (parse.result.error.empty() && !parse.result.recognised) parse.result.error = kNotHealth;
  XML_ParserFree(parse.parser);
  return parse.result;
}
