// The knowledge-base lookup over rows of any shape: it must never read past
// a row's end (the engine is built with checked indexing here) or loop, and
// what it answers must be an answer of a row.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/knowledge_base.h"
#include "formats/line_list.h"
#include "platform/random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const uint32_t seed = provider.ConsumeIntegral<uint32_t>();
  const std::string input = provider.ConsumeRandomLengthString(512);
  // The rest is the knowledge base, a row a line; rows may hold any byte.
  besedka::LineList knowledge;
  const std::string rows = provider.ConsumeRemainingBytesAsString();
  for (size_t start = 0; start <= rows.size();) {
    size_t end = rows.find('\n', start);
    if (end == std::string::npos) end = rows.size();
    knowledge.AddRow(std::string_view(rows).substr(start, end - start));
    start = end + 1;
  }

  besedka::Random random(seed);
  const std::optional<std::string> answer = besedka::LookUp(knowledge, input, &random);

  // Exactly one draw for an answer, none without.
  besedka::Random expected(seed);
  if (answer) expected.Draw(1);
  if (random.seed() != expected.seed()) std::abort();
  if (!answer) return 0;
  // An answer runs up to a ";" (one that starts it aside) or the row's end,
  // inside a row from row 1 on that has a "^" after its first byte.
  if (answer->find(';', 1) != std::string::npos) std::abort();
  bool inside = false;
  for (size_t i = 1; i < knowledge.Count() && !inside; ++i) {
    const std::string_view row = knowledge[i];
    inside = row.find('^', 1) != std::string::npos && row.find(*answer) != std::string::npos;
  }
  if (!inside) std::abort();
  return 0;
}
