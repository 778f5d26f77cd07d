// The rows of the page table for the pages of this area: the reports, their results and schedules.
#pragma once

class CPageMap;

void RegisterReportPages(CPageMap& pages);
