// Writing records: the checks every write shares (the linked todo belongs to
// the writer, no two records of a user overlap) before the repository runs.
// Each function works inside the caller's transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "records/record.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::records {

class ZoneClock;

struct BatchResult {
  std::vector<StoredRecord> saved;
  std::int64_t skipped = 0;
};

// Refuses with 409 when the record overlaps one of the user's others.
StoredRecord createRecord(db::Connection& conn, std::int64_t userId, const RecordFields& fields,
                          const ZoneClock& zone);
// All or nothing: any overlap (with stored records or inside the batch) is a
// 409 and nothing is stored. With `skipOverlaps` (imports) overlapping
// records are left out and counted instead.
BatchResult createRecords(db::Connection& conn, std::int64_t userId,
                          const std::vector<RecordFields>& batch, const ZoneClock& zone,
                          bool skipOverlaps = false);
StoredRecord updateRecord(db::Connection& conn, std::int64_t userId, std::int64_t id,
                          const RecordFields& fields, const ZoneClock& zone);

}  // namespace velmoria::service::records
