/*
 * Fills a JSON value from text and writes it back as a file, leaving parsing to jsonread::parse
 * and disk access to File.
 */
#include "support/JsonDictionary.h"
#include <json/writer.h>
#include <cstring>
#include <string>
#include "support/File.h"
#include "support/JsonRead.h"
#include "support/Log.h"

JsonDictionary::JsonDictionary(const char* text) {
  // Null or empty text leaves the null value without logging an error.
  if (!text || !*text) return;
  std::string errors;
  if (!Parse(text, std::strlen(text), false, errors)) Dov::XLogError("JsonDictionary: %s", errors.c_str());
}

bool JsonDictionary::Parse(const char* bytes, size_t length, bool keepComments, std::string& errors) {
  return jsonread::parse(bytes, length, *this, &errors, keepComments);
}

bool JsonDictionary::Save(const char* path) const {
  if (!path) return false;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  std::string text = Json::writeString(builder, *this) + "\n";
  // The text goes out in a single write, so no buffer is requested.
  File* file = File::create(path, File::OpenMode_Write, 0);
  if (!file) return false;
  bool ok = file->Write(text.data(), static_cast<unsigned>(text.size())) == text.size();
  ok = file->Close() && ok;
  file->release();
  return ok;
}
