// The AI report of the chosen period: asking for one (refused at once for an empty period), the
// list of earlier reports and opening one of them.
import { computed, ref, type Ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { isApiError } from '@/core/api/apiClient'
import { failureText, refusalText } from '@/core/api/failureText'
import { toast } from '@/core/toast'
import { analyticsApi, replyData } from './api'
import { daysBetween, reportTimeRange } from './periods'
import type { AiReport, AiReportListEntry, AnalysisType } from './types'

interface AiReportOptions {
  range: Ref<{ start: string; end: string } | null>
  period: Ref<string>
  ensureRecords: () => Promise<unknown[]>
  ensureTodos: () => Promise<unknown[]>
}

export function useAiReport({ range, period, ensureRecords, ensureTodos }: AiReportOptions) {
  const { t } = useI18n()
  const aiOpen = ref(false)
  const aiBusy = ref(false)
  const aiReport = ref<AiReport | null>(null)
  const aiHistory = ref<AiReportListEntry[] | null>(null)
  const aiHistoryError = ref('')
  const aiKind = ref<AnalysisType>('timeRecord')

  const waiting = computed(() => {
    const r = range.value
    if (!r) return t('analytics.ai.waitOther')
    const days = daysBetween(r.start, r.end)
    if (days <= 1) return t('analytics.ai.wait1')
    if (days <= 7) return t('analytics.ai.wait2')
    if (days <= 31) return t('analytics.ai.wait3')
    if (days <= 92) return t('analytics.ai.wait4')
    if (days <= 366) return t('analytics.ai.wait5')
    return t('analytics.ai.waitOther')
  })

  async function startReport(kind: AnalysisType, force = false) {
    const r = range.value
    if (!r) return
    aiKind.value = kind
    try {
      const empty = kind === 'todo' ? !(await ensureTodos()).length : !(await ensureRecords()).length
      if (empty) {
        toast.warning(t(kind === 'todo' ? 'analytics.ai.noTodos' : 'analytics.ai.noRecords'))
        return
      }
    } catch {
      // The service answers for an empty period itself.
    }
    aiOpen.value = true
    aiBusy.value = true
    try {
      const body = await analyticsApi.aiReport({
        timeRange: reportTimeRange(period.value),
        startDate: `${r.start} 00:00:00`,
        endDate: `${r.end} 23:59:59`,
        analysisType: kind,
        forceRegenerate: force,
      })
      if (body.success === false) {
        toast.error(refusalText(body) || t('analytics.ai.failed'))
        return
      }
      const report = replyData(body)
      aiReport.value = report
      const type = t(kind === 'todo' ? 'analytics.ai.typeTodos' : 'analytics.ai.typeRecords')
      if (report.reused) toast.info(t('analytics.ai.reused'))
      else toast.success(t('analytics.ai.success', { type }))
    } catch (failure) {
      const status = isApiError(failure) ? failure.response?.status : undefined
      const message = failureText(failure, '')
      if (status === 400) toast.error(message || t('analytics.ai.badRequest'))
      else if (status === 403) toast.error(message)
      else toast.error(t('analytics.ai.network'))
    } finally {
      aiBusy.value = false
    }
  }

  async function openHistory() {
    aiHistoryError.value = ''
    try {
      const body = await analyticsApi.aiReports()
      if (body.success === false) throw new Error()
      aiHistory.value = replyData(body).reports ?? []
    } catch {
      aiHistoryError.value = t('analytics.ai.historyFailed')
    }
  }

  async function pickReport(id: number) {
    try {
      const body = await analyticsApi.aiReport_(id)
      if (body.success === false) throw new Error()
      aiReport.value = replyData(body)
    } catch {
      toast.error(t('analytics.ai.openFailed'))
    }
  }

  return {
    aiOpen,
    aiBusy,
    aiReport,
    aiHistory,
    aiHistoryError,
    aiKind,
    waiting,
    startReport,
    openHistory,
    pickReport,
  }
}
