// The record check of the chosen period: its figures, counted here with the diary's days, and
// the service's written analysis of them.
import { ref, type Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { toast } from '@/core/toast'
import { dailyReviewsApi } from '@/diary/api'
import type { TimeRecord } from '@/records/types'
import { analyticsApi, replyData } from './api'
import { recordCheck, type RecordCheckDetail } from './checks'

interface RecordCheckOptions {
  range: Ref<{ start: string; end: string } | null>
  zone: Ref<string>
  periodLabel: Ref<string>
  ensureRecords: () => Promise<TimeRecord[]>
}

export function useRecordCheck({ range, zone, periodLabel, ensureRecords }: RecordCheckOptions) {
  const { t } = useI18n()
  const checkOpen = ref(false)
  const checkBusy = ref(false)
  const checkAnalysis = ref('')
  const checkError = ref('')
  const checkDetail = ref<RecordCheckDetail | null>(null)

  async function startCheck() {
    const r = range.value
    if (!r) return
    const records = await ensureRecords().catch((): TimeRecord[] => [])
    if (!records.length) {
      toast.warning(t('analytics.ai.noRecords'))
      return
    }
    checkOpen.value = true
    checkBusy.value = true
    checkError.value = ''
    let diaryDates = new Set<string>()
    try {
      diaryDates = new Set(
        (await dailyReviewsApi.getRange(r.start, r.end))
          .filter((d) => d.plainContent?.trim() || d.content)
          .map((d) => d.date),
      )
    } catch {
      // Without the diary every recorded day counts as one without an entry.
    }
    const detail = recordCheck(records, r.start, r.end, zone.value, diaryDates, periodLabel.value)
    checkDetail.value = detail
    try {
      const body = await analyticsApi.recordCheck(detail.stats)
      if (body.success !== true) {
        checkError.value = t('analytics.check.failed')
        return
      }
      checkAnalysis.value = replyData(body).analysis
    } catch {
      checkError.value = t('analytics.check.failedRetry')
    } finally {
      checkBusy.value = false
    }
  }

  return { checkOpen, checkBusy, checkAnalysis, checkError, checkDetail, startCheck }
}
