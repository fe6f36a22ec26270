/**
 * Every change the tag page makes: create, move/rename/merge with a preview
 * first, colour, archive and permanent delete. Each shows its outcome in the
 * page's status line; the library is left as it was on failure.
 */
import { ref, shallowRef } from 'vue'
import { askConfirm } from '@/core/choice'
import { t } from '@/core/i18n'
import { countLibraryLevels, normalizeLibraryPath } from '../tagRules'
import { checkChange, type TagChange } from '../tagChange'
import { ARCHIVE_WITHOUT_ASKING } from '../tagTidy'
import { displayPath, MAX_TAG_LEVELS, type TagNode } from '../tagTree'
import type { TagMovePreview } from '../api'
import { isAccountSwitched, serviceText, TagActionError } from '../store'
import type { TagPage } from './useTagPage'
import type { TagToast } from './useTagToast'

export interface PendingChange {
  change: TagChange
  preview: TagMovePreview | null
  running: boolean
}

function failure(error: unknown, fallbackKey: string): string {
  const own = serviceText(error)
  if (own) return own
  return t(error instanceof TagActionError ? error.fallbackKey : fallbackKey)
}

/** The library path a typed name becomes; a name without "/" typed in a column goes under its parent. */
export function typedTagPath(typed: string, parent = ''): { path: string; levels: number } {
  const raw = parent && !typed.includes('/') ? `${parent}/${typed}` : typed
  return { path: normalizeLibraryPath(raw), levels: countLibraryLevels(raw) }
}

export function useTagActions(page: TagPage, toast: TagToast) {
  const { store } = page
  const pending = shallowRef<PendingChange | null>(null)
  const previewSequence = ref(0)

  async function createTag(typed: string, parent = ''): Promise<boolean> {
    const { path, levels } = typedTagPath(typed, parent)
    if (!path) return false
    if (levels > MAX_TAG_LEVELS) {
      toast.show(t('tagManagementPage.toast.tooManyLevels'), 'error')
      return false
    }
    if (store.customTags.includes(path)) {
      toast.show(t('tagManagementPage.toast.exists', { path }), 'error')
      return false
    }
    try {
      const created = await store.createTag(path)
      if (created === undefined) return false
      page.reveal(created)
      toast.show(t('tagManagementPage.toast.created', { path: displayPath(created) }), 'success')
      return true
    } catch (error) {
      toast.show(failure(error, 'tagManagementPage.toast.createFailed'), 'error')
      return false
    }
  }

  /** Checks a change locally, then asks the service what it would rewrite. */
  async function proposeChange(change: TagChange): Promise<void> {
    if (store.busy || pending.value?.running) return
    const problem = checkChange(change, store.roots)
    if (problem) {
      if (problem.key === 'unchanged') return
      const text =
        problem.key === 'alreadyExistsMerge'
          ? t('tagManagementPage.change.existsMerge', { path: problem.path })
          : t(`tagManagementPage.change.${problem.key}`)
      toast.show(text, 'error')
      return
    }
    const sequence = ++previewSequence.value
    pending.value = { change, preview: null, running: false }
    try {
      const preview = await store.previewChange(change)
      if (sequence !== previewSequence.value || pending.value?.change !== change) return
      pending.value = { change, preview, running: false }
    } catch (error) {
      if (sequence !== previewSequence.value) return
      pending.value = null
      if (!isAccountSwitched(error))
        toast.show(failure(error, 'tagManagementPage.toast.previewFailed'), 'error')
    }
  }

  async function confirmChange(): Promise<void> {
    const current = pending.value
    if (!current?.preview || current.running) return
    pending.value = { ...current, running: true }
    try {
      const count = await store.executeChange(current.change)
      if (count === undefined) {
        pending.value = { ...current, running: false }
        return
      }
      page.reveal(current.change.newPath)
      toast.show(t('tagManagementPage.toast.changed', { count }), 'success')
    } catch (error) {
      if (!isAccountSwitched(error))
        toast.show(failure(error, 'tagManagementPage.toast.changeFailed'), 'error')
    }
    pending.value = null
  }

  /** Closing the dialog is refused while the change runs. */
  function cancelChange(): void {
    if (pending.value?.running) return
    previewSequence.value += 1
    pending.value = null
  }

  async function setColor(path: string, color: string): Promise<void> {
    try {
      await store.setColor(path, color)
    } catch (error) {
      if (!isAccountSwitched(error)) toast.show(t('tagManagementPage.toast.colorFailed'), 'error')
    }
  }

  async function resetColor(path: string): Promise<void> {
    try {
      await store.resetColor(path)
    } catch (error) {
      if (!isAccountSwitched(error)) toast.show(t('tagManagementPage.toast.colorFailed'), 'error')
    }
  }

  async function setArchived(paths: readonly string[], archived: boolean): Promise<void> {
    if (paths.length === 0) return
    try {
      const count = await store.setArchived(paths, archived)
      if (count === undefined) return
      toast.show(
        archived ? t('tagManagementPage.toast.archived', { count }) : t('tagManagementPage.toast.unarchived'),
        'success',
      )
    } catch (error) {
      if (!isAccountSwitched(error))
        toast.show(failure(error, 'tagManagementPage.toast.archiveFailed'), 'error')
    }
  }

  /** Archives every long-unused path; more than a few only after the user agrees. */
  async function archiveLongUnused(paths: readonly string[]): Promise<void> {
    if (!store.usageLoaded || paths.length === 0) return
    if (paths.length > ARCHIVE_WITHOUT_ASKING) {
      const agreed = await askConfirm({
        title: t('tagManagementPage.tidy.archiveAllAsk.title'),
        message: t('tagManagementPage.tidy.archiveAllAsk.message', { count: paths.length }),
        confirm: t('tagManagementPage.tidy.archiveAllAsk.confirm'),
        cancel: t('tagManagementPage.tidy.archiveAllAsk.cancel'),
      })
      if (!agreed) return
    }
    await setArchived(paths, true)
  }

  async function deleteTag(node: TagNode): Promise<boolean> {
    try {
      const count = await store.deleteTag(node.path)
      if (count === undefined) return false
      page.dropFromLevel(node.level)
      toast.show(t('tagManagementPage.toast.deleted', { count }), 'success')
      return true
    } catch (error) {
      if (!isAccountSwitched(error))
        toast.show(failure(error, 'tagManagementPage.toast.deleteFailed'), 'error')
      return false
    }
  }

  return {
    pending,
    createTag,
    proposeChange,
    confirmChange,
    cancelChange,
    setColor,
    resetColor,
    setArchived,
    archiveLongUnused,
    deleteTag,
  }
}

export type TagActions = ReturnType<typeof useTagActions>
