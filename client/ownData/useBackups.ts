import { reactive } from 'vue'
import { ownDataApi, type StoredCopy } from './api'
import { readCopies } from './copies'
import { refusalText } from '@/core/api/failureText'

export type BackupProblem = 'loadFailed' | 'restoreFailed' | null

/**
 * The store's copies and putting one back. A restore turns back every account of this machine, so
 * it runs only after `confirm` says yes; once done, `reload` starts the page over on the restored
 * store (every list the page holds is from the store as it was).
 */
export function useBackups(deps: {
  api?: typeof ownDataApi
  confirm: (copy: StoredCopy) => Promise<boolean>
  reload: () => void
}) {
  const api = deps.api ?? ownDataApi
  const state = reactive({
    loading: false,
    available: false,
    restoreAllowed: false,
    copies: [] as StoredCopy[],
    restoring: null as string | null,
    problem: null as BackupProblem,
    /** The service's own words for a refused restore, when it gave some. */
    refusal: '',
  })

  async function load(): Promise<void> {
    state.loading = true
    state.problem = null
    try {
      const body = await api.backups()
      if (body?.success !== true) throw new Error('refused')
      state.available = body.data?.available === true
      state.restoreAllowed = body.data?.restoreAllowed === true
      state.copies = readCopies(body.data)
    } catch {
      state.problem = 'loadFailed'
    } finally {
      state.loading = false
    }
  }

  async function restore(copy: StoredCopy): Promise<boolean> {
    if (state.restoring || !state.restoreAllowed) return false
    if (!(await deps.confirm(copy))) return false
    state.restoring = copy.name
    state.problem = null
    state.refusal = ''
    try {
      const body = await api.restore(copy.name)
      if (body?.success !== true) throw new Error('refused')
    } catch (error) {
      const data = (error as { response?: { data?: { message?: unknown } } })?.response?.data
      state.refusal = refusalText(data) ?? ''
      state.problem = 'restoreFailed'
      state.restoring = null
      return false
    }
    deps.reload()
    return true
  }

  return { state, load, restore }
}
