// The record editor's state and its two writes: saving the form through the `timeRecord` store
// (new library tags first, then the record, then a newly linked todo) and deleting the record.
// A refused save keeps the form as typed, so nothing the user entered is lost.

import { computed, ref, shallowRef } from 'vue'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { askConfirm } from '@/core/choice'
import { useAuthStore } from '@/core/auth/store'
import { uploadApi } from '@/core/api/uploadApi'
import { recordLinks, type RecordTodo } from '../links'
import { useTimeRecordStore } from '../store'
import type { TimeRecord } from '../types'
import { formFromRecord, planRecordUpdate, type RecordForm } from './recordForm'
import { refusalText } from '@/core/api/failureText'

export const MAX_IMAGE_BYTES = 10 * 1024 * 1024
const IMAGE_TYPES = ['image/jpeg', 'image/png', 'image/gif']

function statusOf(error: unknown): number | undefined {
  return (error as { response?: { status?: number } } | null)?.response?.status
}

function serviceMessage(error: unknown): string | undefined {
  const data = (error as { response?: { data?: { message?: unknown } } } | null)?.response?.data
  if (typeof data?.message === 'string' && data.message) return refusalText(data) ?? data.message
  const message = (error as { message?: unknown } | null)?.message
  return typeof message === 'string' && message ? message : undefined
}

export interface RecordEditorOptions {
  /** Called after a save or delete went through; the page closes the editor. */
  onDone: (kind: 'saved' | 'deleted', record: TimeRecord | null) => void
}

export function useRecordEditor(options: RecordEditorOptions) {
  const auth = useAuthStore()
  const store = useTimeRecordStore()

  const record = shallowRef<TimeRecord | null>(null)
  const form = ref<RecordForm | null>(null)
  const opened = shallowRef<RecordForm | null>(null)
  const todos = shallowRef<RecordTodo[]>([])
  const saving = ref(false)
  const uploading = ref(0)
  const busy = computed(() => saving.value || uploading.value > 0)
  // Bumped on open and close, so a save or upload of an earlier opening cannot touch this one.
  let session = 0

  function open(subject: TimeRecord, allTodos: readonly RecordTodo[]): void {
    session += 1
    todos.value = [...allTodos]
    record.value = subject
    const initial = formFromRecord(subject, store.timeZone, allTodos)
    opened.value = initial
    form.value = { ...initial, tags: [...initial.tags], images: [...initial.images] }
    // The user record stored at sign-in may be days old: the library is read from the service, so
    // tags made elsewhere since are neither missing from the picker nor counted as new.
    void auth.fetchProfile()
  }

  function close(): void {
    session += 1
    record.value = null
    form.value = null
    opened.value = null
    saving.value = false
    uploading.value = 0
  }

  const library = computed<string[]>(() => {
    const list = auth.user?.settings?.customTags
    return Array.isArray(list) ? list.filter((p): p is string => typeof p === 'string') : []
  })

  async function uploadImages(files: readonly File[]): Promise<void> {
    if (!form.value || !files.length) return
    const mine = session
    const accepted = files.filter((file) => IMAGE_TYPES.includes(file.type) && file.size <= MAX_IMAGE_BYTES)
    if (accepted.length < files.length) toast.error(t('recordEdit.images.rule'))
    if (!accepted.length) return
    uploading.value += accepted.length
    const scope = auth.captureAccountScope()
    const results = await Promise.allSettled(
      accepted.map((file) => uploadApi.uploadImage(file, { token: scope.token ?? undefined })),
    )
    if (mine !== session || !form.value) return
    uploading.value -= accepted.length
    if (!auth.isAccountScopeCurrent(scope)) return
    const paths: string[] = []
    let failure: string | undefined
    for (const result of results) {
      const path =
        result.status === 'fulfilled' && result.value?.success ? result.value.data?.imagePath : undefined
      if (typeof path === 'string' && path) paths.push(path)
      else failure ??= result.status === 'rejected' ? serviceMessage(result.reason) : result.value?.message
    }
    if (paths.length) {
      form.value.images = [...form.value.images, ...paths]
      toast.success(t('recordEdit.images.uploaded', { count: paths.length }))
    }
    if (paths.length < results.length) toast.error(failure || t('recordEdit.images.failed'))
  }

  async function createNewTags(paths: readonly string[], mine: number, subjectId: number): Promise<boolean> {
    const scope = auth.captureAccountScope()
    for (const path of paths) {
      try {
        await auth.createTag(path)
      } catch {
        if (mine !== session || !auth.isAccountScopeCurrent(scope) || record.value?.id !== subjectId) {
          toast.error(t('recordEdit.switched'))
        } else toast.error(t('recordEdit.tagsFailed'))
        return false
      }
      if (mine !== session || !auth.isAccountScopeCurrent(scope) || record.value?.id !== subjectId) {
        toast.error(t('recordEdit.switched'))
        return false
      }
    }
    return true
  }

  async function save(): Promise<void> {
    const subject = record.value
    if (!subject || !form.value || !opened.value || busy.value) return
    const plan = planRecordUpdate(form.value, opened.value, subject, store.timeZone, library.value)
    if ('refusal' in plan) {
      toast.error(t(`recordEdit.${plan.refusal}`))
      return
    }
    const mine = session
    saving.value = true
    try {
      if (!(await createNewTags(plan.tagsToCreate, mine, subject.id))) return
      let updated: TimeRecord
      try {
        updated = await store.updateRecord(subject.id, plan.changes)
      } catch (failure) {
        if (mine !== session) return
        // An overlap names the record in the way; the form stays open as typed.
        toast.error(
          statusOf(failure) === 409
            ? (serviceMessage(failure) ?? t('recordEdit.saveFailed'))
            : t('recordEdit.saveFailed'),
        )
        return
      }
      // Told only once the record is stored: a refused save learned nothing worth announcing.
      if (plan.learned.length) toast.success(t('recordEdit.learned', { tags: plan.learned.join(', ') }))
      const linked = plan.changes.todo_id ?? null
      if (linked !== null && linked !== (subject.todo_id ?? null)) {
        const todo = todos.value.find((entry) => entry.id === linked)
        if (todo?.status === 'pending') {
          await recordLinks()
            .then((links) => links.todos.startLinked(todo))
            .catch(() => undefined)
        }
      }
      if (mine !== session) return
      toast.success(
        plan.learned.length
          ? t('recordEdit.savedLearned', { count: plan.learned.length })
          : t('recordEdit.saved'),
      )
      options.onDone('saved', updated)
    } finally {
      if (mine === session) saving.value = false
    }
  }

  async function remove(): Promise<void> {
    const subject = record.value
    if (!subject || busy.value) return
    const mine = session
    const sure = await askConfirm({
      message: [t('recordEdit.confirmDelete'), subject.content, t('recordEdit.cannotUndo')]
        .filter((line) => line)
        .join('\n'),
      confirm: t('recordEdit.delete'),
      cancel: t('recordEdit.cancel'),
      danger: true,
    })
    if (!sure || mine !== session) return
    saving.value = true
    try {
      await store.deleteRecord(subject.id)
      if (mine !== session) return
      toast.success(t('recordEdit.deleted'))
      options.onDone('deleted', null)
    } catch {
      if (mine === session) toast.error(t('recordEdit.deleteFailed'))
    } finally {
      if (mine === session) saving.value = false
    }
  }

  return {
    record,
    form,
    opened,
    todos,
    saving,
    uploading,
    busy,
    library,
    open,
    close,
    save,
    remove,
    uploadImages,
  }
}

export type RecordEditorController = ReturnType<typeof useRecordEditor>
