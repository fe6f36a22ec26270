/**
 * The tag library of the signed-in account: its paths, archive and colours
 * (kept in the user record of the auth store), the usage figures, and every
 * change to them. Replies that arrive after an account switch are dropped.
 */
import { defineStore } from 'pinia'
import { computed, ref, shallowRef } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import type { ApiEnvelope } from '@/core/api/types'
import type { UserSettings } from '@/core/auth/types'
import { tagsApi, type CoachReportSummary, type TagLibraryReply, type TagMovePreview } from './api'
import { buildTagTree, type TagUsageMap } from './tagTree'
import { coachProfile } from './tagTidy'
import type { TagChange } from './tagChange'
import { refusalText } from '@/core/api/failureText'

/** A refusal carrying the text to show; `fallbackKey` names the catalogue text when the service gave none. */
export class TagActionError extends Error {
  readonly fallbackKey: string
  readonly serviceText: boolean
  constructor(text: string | undefined, fallbackKey: string) {
    super(text || fallbackKey)
    this.name = 'TagActionError'
    this.fallbackKey = fallbackKey
    this.serviceText = Boolean(text)
  }
}

/** The service's own words for a failure, when it gave any. */
export function serviceText(error: unknown): string | undefined {
  if (error instanceof TagActionError) return error.serviceText ? error.message : undefined
  if (typeof error === 'object' && error !== null) {
    const data = (error as { response?: { data?: { message?: unknown } } }).response?.data
    if (typeof data?.message === 'string' && data.message) return refusalText(data) ?? data.message
    const message = (error as { message?: unknown }).message
    if (typeof message === 'string' && message) return message
  }
  return undefined
}

function refusal(body: ApiEnvelope | undefined, fallbackKey: string): TagActionError {
  return new TagActionError(refusalText(body), fallbackKey)
}

class AccountSwitched extends Error {
  constructor() {
    super('account switched')
    this.name = 'AccountSwitched'
  }
}

export function isAccountSwitched(error: unknown): boolean {
  return error instanceof AccountSwitched
}

function systemZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone ?? ''
  } catch {
    return ''
  }
}

const SETTINGS_DEFAULTS = { autoSave: true, darkMode: false, reminder: false, reminderInterval: 60 }

export const useTagLibraryStore = defineStore('tagLibrary', () => {
  const auth = useAuthStore()

  const usage = shallowRef<TagUsageMap>({})
  // Until a usage reply arrives every tag looks never used, so nothing may be judged idle by it.
  const usageLoaded = ref(false)
  const untaggedThisMonth = ref(0)
  const reports = ref<CoachReportSummary[]>([])
  const busy = ref(false)

  const customTags = computed<string[]>(() => {
    const list = auth.user?.settings?.customTags
    return Array.isArray(list) ? list.filter((p): p is string => typeof p === 'string') : []
  })
  const archivedTags = computed<string[]>(() => {
    const list = auth.user?.settings?.archivedTags
    return Array.isArray(list) ? list.filter((p): p is string => typeof p === 'string') : []
  })
  const tagColors = computed<Record<string, string>>(() => auth.user?.tagColors ?? {})
  /** When the service noted each path joining the library (ms). */
  const tagAddedAt = computed<Record<string, number>>(() => {
    const noted = auth.user?.settings?.tagAddedAt
    if (!noted || typeof noted !== 'object') return {}
    return Object.fromEntries(
      Object.entries(noted as Record<string, unknown>).filter(
        (entry): entry is [string, number] => typeof entry[1] === 'number',
      ),
    )
  })
  const roots = computed(() => buildTagTree(customTags.value))

  /** Runs `work` under the current account and drops its outcome if the account changed meanwhile. */
  async function scoped<T>(work: (token: string | undefined) => Promise<T>): Promise<T> {
    const scope = auth.captureAccountScope()
    const result = await work(scope.token ?? undefined)
    if (!auth.isAccountScopeCurrent(scope)) throw new AccountSwitched()
    return result
  }

  /** One change at a time: a second one while busy is ignored (resolves undefined). */
  async function exclusive<T>(work: () => Promise<T>): Promise<T | undefined> {
    if (busy.value) return undefined
    busy.value = true
    try {
      return await work()
    } finally {
      busy.value = false
    }
  }

  function adoptLibrary(reply: TagLibraryReply | undefined): void {
    if (!reply) return
    const tags = Array.isArray(reply.customTags) ? reply.customTags : customTags.value
    const colors = reply.tagColors && typeof reply.tagColors === 'object' ? reply.tagColors : tagColors.value
    auth.updateUserTagData(tags, colors)
  }

  /**
   * The library as the service keeps it now: it learns the tags of records written anywhere (the
   * batch API, a personal token, other windows), so the copy kept with the session may be behind.
   */
  async function loadLibrary(): Promise<void> {
    try {
      await scoped(() => auth.fetchProfile())
    } catch {
      // The kept copy stays; the page works from it.
    }
  }

  /** A failed usage load leaves every row counted as never used, without a message. */
  async function loadUsage(): Promise<void> {
    try {
      const body = await scoped(() => tagsApi.getUsage(systemZone()))
      if (!body.success || !body.data) {
        usage.value = {}
        usageLoaded.value = false
        return
      }
      usage.value = body.data.usage && typeof body.data.usage === 'object' ? body.data.usage : {}
      untaggedThisMonth.value = Number(body.data.untaggedThisMonth) || 0
      usageLoaded.value = true
    } catch (error) {
      if (isAccountSwitched(error)) return
      usage.value = {}
      usageLoaded.value = false
    }
  }

  function createTag(path: string) {
    return exclusive(async () => {
      const data = await auth.createTag(path)
      return data.tagName
    })
  }

  async function previewChange(change: TagChange): Promise<TagMovePreview> {
    const body = await scoped((token) =>
      tagsApi.previewMove(
        { oldPath: change.oldPath, newPath: change.newPath, merge: change.kind === 'merge' },
        token,
      ),
    )
    if (!body.success || !body.data) throw refusal(body, 'tagManagementPage.toast.previewFailed')
    return body.data
  }

  /** Executes a move, rename or merge; answers how many records were rewritten. */
  function executeChange(change: TagChange) {
    return exclusive(async () => {
      const body = await scoped((token) =>
        tagsApi.move(
          { oldPath: change.oldPath, newPath: change.newPath, merge: change.kind === 'merge' },
          token,
        ),
      )
      if (!body.success) throw refusal(body, 'tagManagementPage.toast.changeFailed')
      adoptLibrary(body.data)
      await auth.fetchProfile()
      await loadUsage()
      return Number(body.data?.updatedRecords) || 0
    })
  }

  function deleteTag(path: string) {
    return exclusive(async () => {
      const body = await scoped((token) => tagsApi.deletePermanently(path, token))
      if (!body.success) throw refusal(body, 'tagManagementPage.toast.deleteFailed')
      adoptLibrary(body.data)
      await loadUsage()
      return Number(body.data?.updatedRecords) || 0
    })
  }

  async function setColor(path: string, color: string): Promise<void> {
    await scoped(() => auth.updateTagColors({ [path]: color }))
  }

  async function resetColor(path: string): Promise<void> {
    await scoped(() => auth.deleteTagColor(path))
  }

  /**
   * Adds the paths to the archive, or takes them out of it. Only the archive (and defaults the user
   * has none of) is sent, from the archive as the service has it now: the service merges, so tags
   * and settings another window wrote meanwhile stay.
   */
  function setArchived(paths: readonly string[], archived: boolean) {
    return exclusive(async () => {
      await scoped(() => auth.fetchProfile())
      const current = new Set(archivedTags.value)
      for (const path of paths) {
        if (archived) current.add(path)
        else current.delete(path)
      }
      const stored = auth.user?.settings ?? {}
      const settings: UserSettings = { archivedTags: [...current] }
      for (const [key, value] of Object.entries(SETTINGS_DEFAULTS)) {
        if (stored[key] === undefined) settings[key] = value
      }
      const user = await scoped(() => auth.updateProfile({ settings }))
      if (!user) throw new TagActionError(undefined, 'tagManagementPage.toast.archiveFailed')
      return paths.length
    })
  }

  async function runCoach(now = Date.now()): Promise<string> {
    const profile = coachProfile(customTags.value, roots.value, usage.value, now, tagAddedAt.value)
    const body = await scoped(() => tagsApi.runCoach(profile))
    if (!body.success || typeof body.data?.analysis !== 'string') {
      throw refusal(body, 'tagManagementPage.coach.failed')
    }
    void loadReports()
    return body.data.analysis
  }

  async function loadReports(): Promise<void> {
    try {
      const body = await scoped(() => tagsApi.listCoachReports())
      if (!body.success) return
      const data = body.data
      reports.value = Array.isArray(data) ? data : Array.isArray(data?.reports) ? data.reports : []
    } catch {
      // The history list is optional; the coach works without it.
    }
  }

  async function openReport(id: number | string): Promise<string> {
    const body = await scoped(() => tagsApi.getCoachReport(id))
    if (!body.success || typeof body.data?.analysis !== 'string') {
      throw refusal(body, 'tagManagementPage.coach.reportFailed')
    }
    return body.data.analysis
  }

  return {
    usage,
    usageLoaded,
    untaggedThisMonth,
    reports,
    busy,
    customTags,
    archivedTags,
    tagAddedAt,
    tagColors,
    roots,
    loadLibrary,
    loadUsage,
    createTag,
    previewChange,
    executeChange,
    deleteTag,
    setColor,
    resetColor,
    setArchived,
    runCoach,
    loadReports,
    openReport,
  }
})
