// Calendar arithmetic of the time services (internal): proleptic Gregorian days since 1970-01-01.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace zelora::win::detail {

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);
unsigned DaysInMonth(int64_t year, unsigned month);
// 0 = Sunday.
unsigned DayOfWeek(int64_t days);
bool ValidDate(const SYSTEMTIME& st);
bool ValidTime(const SYSTEMTIME& st);

}  // namespace zelora::win::detail
