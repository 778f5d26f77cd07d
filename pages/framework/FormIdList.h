// Comma lists of ids that forms post (member lists, row numbers). A list is read whole or
// refused, so that a damaged list can never save half of a form and delete the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CODBCQuery;

// The integers of "3, 5,12" in order; an empty text is an empty list. An item that is not a
// decimal integer (also an empty item) throws CORVException 771 naming the field.
std::vector<int> ParseFormIdList(const std::string& text, const char* fieldName);

// Statements over many ids take them in batches of this many.
constexpr size_t kIdBatchSize = 25;

// Runs head + "(?,...,?)" once per batch of ids: bindLeading binds the parameters that come
// before the list (it may do nothing), then the batch's ids are bound in order.
void ExecuteInIdBatches(CODBCQuery& query, const std::string& head, const std::vector<int32_t>& ids,
                        const std::function<void()>& bindLeading);
