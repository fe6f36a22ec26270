import { computed, ref } from 'vue'
import { t } from '@/core/i18n'
import { renderCoachAnalysis } from '../coachMarkdown'
import { serviceText, TagActionError, useTagLibraryStore } from '../store'

/** The tag coach: one analysis at a time, and the saved reports. */
export function useTagCoach() {
  const store = useTagLibraryStore()
  const running = ref(false)
  const analysis = ref('')
  const error = ref<string | null>(null)
  const html = computed(() => (analysis.value ? renderCoachAnalysis(analysis.value) : ''))

  function failureText(failure: unknown, fallbackKey: string): string {
    if (failure instanceof TagActionError && !failure.serviceText) return t(failure.fallbackKey)
    return serviceText(failure) ?? t(fallbackKey)
  }

  async function run(): Promise<void> {
    if (running.value) return
    running.value = true
    error.value = null
    try {
      analysis.value = await store.runCoach()
    } catch (failure) {
      error.value = failureText(failure, 'tagManagementPage.coach.failed')
    } finally {
      running.value = false
    }
  }

  async function open(id: number | string): Promise<void> {
    error.value = null
    try {
      analysis.value = await store.openReport(id)
    } catch (failure) {
      error.value = failureText(failure, 'tagManagementPage.coach.reportFailed')
    }
  }

  return { running, analysis, html, error, run, open, reports: computed(() => store.reports) }
}
