/** The day's time records as the daily summary writer reads them. */
import { recordsApi } from '@/records/api'
import type { SummaryRecord } from './types'

export async function summaryRecordsOf(date: string): Promise<SummaryRecord[]> {
  const body = await recordsApi.getRecords({ startDate: date, endDate: date, limit: 100, page: 1 })
  if (!body.success || !Array.isArray(body.data?.records)) throw new Error(body.message || body.error || '')
  return body.data.records
    .filter((r) => typeof r.startTime === 'string' && typeof r.endTime === 'string')
    .map((r) => ({
      startTime: r.startTime as string,
      endTime: r.endTime as string,
      content: r.content ?? '',
      tags: r.tags ?? [],
      hierarchicalTags: r.hierarchicalTags ?? [],
    }))
}
