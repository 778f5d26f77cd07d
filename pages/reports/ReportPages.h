// Registers the page classes of this area: the reports, their results and schedules.
#pragma once

class CPageMap;

void RegisterReportPages(CPageMap& pages);
