// The quick buttons bar's data: loading, recording a preset range, saving, deleting and
// reordering, each reported as a toast. The bar stays presentation.
import { ref } from 'vue'
import { t } from '@/core/i18n'
import { isApiError } from '@/core/api/apiClient'
import { toast } from '@/core/toast'
import { quickButtonsApi, type QuickButton, type QuickButtonFields } from './api'
import { affectedDates } from './quickButtonRules'
import { failureText as describeFailure, noticeText, refusalText } from '@/core/api/failureText'

function refusal(body: { message?: string; error?: string } | undefined, fallback: string): string {
  return refusalText(body) || fallback
}

function failureText(failure: unknown, fallback: string): string {
  return isApiError(failure) ? describeFailure(failure, fallback) : fallback
}

export function useQuickButtons(onRecorded: (dates: string[]) => Promise<void> | void) {
  const buttons = ref<QuickButton[]>([])
  const loaded = ref(false)
  const busyId = ref<number | null>(null)

  async function load(): Promise<void> {
    try {
      const body = await quickButtonsApi.getButtons()
      if (!body.success || !Array.isArray(body.data?.buttons)) throw new Error(refusal(body, ''))
      buttons.value = [...body.data.buttons].sort((a, b) => a.sortOrder - b.sortOrder)
      loaded.value = true
    } catch {
      toast.error(t('quickButtons.loadFailed'))
    }
  }

  async function record(button: QuickButton, date: string): Promise<void> {
    if (busyId.value !== null) return
    busyId.value = button.id
    try {
      const body = await quickButtonsApi.createRecordFromButton(button.id, date)
      if (!body.success) {
        toast.error(refusal(body, t('quickButtons.recordFailed')))
        return
      }
      toast.success(noticeText(body.message, t('quickButtons.recorded')))
      try {
        await onRecorded(body.data?.dates ?? affectedDates(date, button.startTime, button.endTime))
      } catch {
        toast.warning(t('quickButtons.refreshFailed'))
      }
    } catch (failure) {
      if (isApiError(failure) && failure.response?.status === 409) toast.error(t('quickButtons.overlap'))
      else toast.error(failureText(failure, t('quickButtons.recordFailed')))
    } finally {
      busyId.value = null
    }
  }

  async function save(id: number | null, fields: QuickButtonFields): Promise<boolean> {
    try {
      const body =
        id === null
          ? await quickButtonsApi.createButton({ ...fields, sortOrder: buttons.value.length })
          : await quickButtonsApi.updateButton(id, fields)
      if (!body.success) {
        toast.error(refusal(body, t('quickButtons.saveFailed')))
        return false
      }
      toast.success(t(id === null ? 'quickButtons.created' : 'quickButtons.updated'))
      await load()
      return true
    } catch (failure) {
      toast.error(failureText(failure, t('quickButtons.saveFailed')))
      return false
    }
  }

  async function remove(id: number): Promise<boolean> {
    try {
      const body = await quickButtonsApi.deleteButton(id)
      if (!body.success) throw new Error()
      toast.success(t('quickButtons.deleted'))
      await load()
      return true
    } catch {
      toast.error(t('quickButtons.deleteFailed'))
      return false
    }
  }

  /** Every button takes its new position as its order, one update after another. */
  async function reorder(ids: number[]): Promise<void> {
    const byId = new Map(buttons.value.map((b) => [b.id, b]))
    buttons.value = ids.map((id) => byId.get(id)).filter((b): b is QuickButton => !!b)
    try {
      for (const [index, button] of buttons.value.entries()) {
        const body = await quickButtonsApi.updateButton(button.id, { sortOrder: index })
        if (!body.success) throw new Error()
        button.sortOrder = index
      }
      toast.success(t('quickButtons.orderSaved'))
    } catch {
      toast.error(t('quickButtons.orderFailed'))
      await load()
    }
  }

  return { buttons, loaded, busyId, load, record, save, remove, reorder }
}
