/**
 * The weekly journal panel's state and operations: the shown week, its
 * journal and facts, the fields being typed, quiet autosave as a draft,
 * explicit save, publication, unlocking, deletion, the AI draft and the list
 * of weeks. Loads of a week that is no longer shown are dropped; typed text
 * is saved before the week changes, before the route changes and when the
 * page is hidden.
 */
import { computed, onBeforeUnmount, onMounted, ref, shallowRef, watch } from 'vue'
import { onBeforeRouteLeave, onBeforeRouteUpdate } from 'vue-router'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { ReviewRequestError, weeklyJournalsApi, type JournalBody } from '../api'
import { localDateText } from '../composables/useReviewDates'
import type { WeekFacts, WeeklyJournal, WeeklyJournalListItem } from '../types'
import { useDraftAutosave } from './useDraftAutosave'
import { addDays, appendBlock, countJournalWords, MAX_VOWS, mondayOf, reflectionTemplate } from './weeks'
import { refusalText } from '@/core/api/failureText'

const k = (key: string, values?: Record<string, unknown>) => t(`diary.weekly.${key}`, values ?? {})

function failureText(failure: unknown, fallbackKey: string): string {
  if (failure instanceof ReviewRequestError) {
    if (failure.code === 'LOCKED') return k('locked')
    return refusalText(failure.body) || k(fallbackKey)
  }
  return k(fallbackKey)
}

interface Snapshot {
  content: string
  theme: string
  vows: string
  score: number | null
}

export interface WeeklyJournalOptions {
  confirm?: (question: string) => boolean
  today?: () => string
}

export function useWeeklyJournal(options: WeeklyJournalOptions = {}) {
  const confirmFn = options.confirm ?? ((q: string) => window.confirm(q))
  const today = options.today ?? (() => localDateText())

  const weekStart = ref(mondayOf(today()))
  const journal = shallowRef<WeeklyJournal | null>(null)
  const facts = shallowRef<WeekFacts | null>(null)
  const theme = ref('')
  const content = ref('')
  const vows = ref<string[]>([''])
  const score = ref<number | null>(null)
  const aiDraft = ref('')
  const loading = ref(false)
  const saving = ref(false)
  const deleting = ref(false)
  const aiRunning = ref(false)
  const note = ref('')
  const list = shallowRef<WeeklyJournalListItem[]>([])
  const listLoading = ref(false)
  let saved: Snapshot = { content: '', theme: '', vows: '[]', score: null }
  let loadSeq = 0

  const currentWeek = computed(() => mondayOf(today()))
  const isCurrentWeek = computed(() => weekStart.value === currentWeek.value)
  const published = computed(() => journal.value?.status === 'published')
  const wordCount = computed(() => countJournalWords(content.value))
  const vowsFilled = computed(() => vows.value.filter((v) => v.trim()).length)
  const shownFacts = computed(() =>
    published.value ? (journal.value?.factSnapshot ?? facts.value) : facts.value,
  )

  function snapshot(): Snapshot {
    return {
      content: content.value,
      theme: theme.value,
      vows: JSON.stringify(vows.value.filter((v) => v.trim())),
      score: score.value,
    }
  }
  function differs(): boolean {
    const now = snapshot()
    return (
      now.content !== saved.content ||
      now.theme !== saved.theme ||
      now.vows !== saved.vows ||
      now.score !== saved.score
    )
  }

  function body(): JournalBody {
    return {
      content: content.value,
      theme: theme.value,
      vows: vows.value.filter((v) => v.trim()),
      score: score.value,
      aiDraft: aiDraft.value,
    }
  }

  function take(j: WeeklyJournal): void {
    journal.value = j
    theme.value = j.theme ?? ''
    content.value = j.content ?? ''
    const texts = (j.vows ?? []).filter((v): v is string => typeof v === 'string')
    vows.value = texts.length ? texts : ['']
    score.value = typeof j.score === 'number' ? j.score : null
    aiDraft.value = j.aiDraft ?? ''
    saved = snapshot()
  }

  const autosave = useDraftAutosave({
    isDirty: () => !loading.value && !published.value && differs(),
    save: () => saveDraft(true),
  })

  async function loadList(): Promise<void> {
    listLoading.value = true
    try {
      list.value = await weeklyJournalsApi.list()
    } catch {
      // The list stays as it was; the week itself is still usable.
    } finally {
      listLoading.value = false
    }
  }

  async function loadWeek(monday: string): Promise<void> {
    const seq = ++loadSeq
    weekStart.value = monday
    loading.value = true
    note.value = ''
    try {
      const [j, f] = await Promise.all([
        weeklyJournalsApi.get(monday),
        weeklyJournalsApi.facts(monday).catch(() => null),
      ])
      if (seq !== loadSeq) return
      take(j)
      facts.value = f
    } catch {
      if (seq === loadSeq) toast.error(k('loadFailed'))
    } finally {
      if (seq === loadSeq) loading.value = false
    }
  }

  /** Saves what is typed before another week is shown. */
  async function goTo(monday: string): Promise<void> {
    await autosave.flush()
    autosave.cancel()
    await loadWeek(monday)
  }
  const previousWeek = () => goTo(addDays(weekStart.value, -7))
  const nextWeek = () => (isCurrentWeek.value ? Promise.resolve() : goTo(addDays(weekStart.value, 7)))
  const backToCurrent = () => goTo(currentWeek.value)

  async function saveDraft(quiet: boolean, keepalive = false): Promise<boolean> {
    const monday = weekStart.value
    const sent = snapshot()
    if (quiet) note.value = k('saving')
    saving.value = true
    try {
      const j = await weeklyJournalsApi.save(monday, body(), keepalive)
      if (monday !== weekStart.value) return true
      journal.value = j
      saved = sent
      if (quiet) {
        const at = new Date()
        note.value = k('autosaved', {
          time: `${String(at.getHours()).padStart(2, '0')}:${String(at.getMinutes()).padStart(2, '0')}`,
        })
      }
      void loadList()
      return true
    } catch (failure) {
      if (quiet) {
        note.value = failure instanceof ReviewRequestError && failure.code === 'LOCKED' ? k('locked') : ''
      } else {
        toast.error(failureText(failure, 'saveFailed'))
      }
      return false
    } finally {
      saving.value = false
    }
  }

  async function save(): Promise<void> {
    autosave.cancel()
    if (await saveDraft(false)) toast.success(k('draftSaved'))
  }

  async function publish(): Promise<void> {
    autosave.cancel()
    saving.value = true
    const monday = weekStart.value
    try {
      const j = await weeklyJournalsApi.publish(monday, body())
      if (monday !== weekStart.value) return
      take(j)
      if (j.factSnapshot) facts.value = j.factSnapshot
      note.value = ''
      toast.success(k('published'))
      void loadList()
    } catch (failure) {
      toast.error(failureText(failure, 'publishFailed'))
    } finally {
      saving.value = false
    }
  }

  async function unlock(): Promise<void> {
    try {
      await weeklyJournalsApi.unlock(weekStart.value)
      await loadWeek(weekStart.value)
      toast.success(k('unlocked'))
      void loadList()
    } catch (failure) {
      toast.error(failureText(failure, 'unlockFailed'))
    }
  }

  async function removeWeek(monday: string, question: string, reloadShown: boolean): Promise<void> {
    if (!confirmFn(question)) return
    deleting.value = true
    try {
      await weeklyJournalsApi.remove(monday)
      toast.success(k('deleted'))
      if (reloadShown) {
        autosave.cancel()
        await loadWeek(weekStart.value)
      }
      await loadList()
    } catch (failure) {
      toast.error(failureText(failure, 'deleteFailed'))
    } finally {
      deleting.value = false
    }
  }

  function remove(rangeTitle: string): Promise<void> {
    if (!journal.value?.createdAt) {
      toast.info(k('nothingToDelete'))
      return Promise.resolve()
    }
    const question = published.value
      ? k('confirmDeletePublished', { week: rangeTitle })
      : k('confirmDeleteDraft')
    return removeWeek(weekStart.value, question, true)
  }

  function removeFromList(item: WeeklyJournalListItem, weekName: string): Promise<void> {
    const question =
      item.status === 'published'
        ? k('confirmDeletePublished', { week: weekName })
        : k('confirmDeleteListed', { week: weekName })
    return removeWeek(item.weekStart, question, item.weekStart === weekStart.value)
  }

  async function generateAi(): Promise<void> {
    if (aiRunning.value) return
    aiRunning.value = true
    const monday = weekStart.value
    try {
      const { draft } = await weeklyJournalsApi.aiDraft(monday)
      if (monday !== weekStart.value) return
      aiDraft.value = draft
      content.value = appendBlock(content.value, draft)
      toast.success(k('aiDone'))
    } catch (failure) {
      if (failure instanceof ReviewRequestError && failure.code === 'INSUFFICIENT_DATA') {
        toast.warning(refusalText(failure.body) || k('aiInsufficient'))
      } else {
        toast.error(failureText(failure, 'aiFailed'))
      }
    } finally {
      aiRunning.value = false
    }
  }

  function useTemplate(): void {
    content.value = appendBlock(content.value, reflectionTemplate())
  }
  function addVow(): void {
    if (vows.value.length < MAX_VOWS) vows.value = [...vows.value, '']
  }
  function removeVow(index: number): void {
    const next = vows.value.filter((_, i) => i !== index)
    vows.value = next.length ? next : ['']
  }
  function chooseScore(value: number): void {
    score.value = score.value === value ? null : value
  }

  watch(
    [content, theme, vows],
    () => {
      if (!loading.value && !published.value) autosave.changed()
    },
    { deep: true },
  )

  // The page is hidden or closed: what is typed goes out with a request that outlives the page.
  function onHidden(): void {
    if (document.visibilityState === 'hidden' && !loading.value && !published.value && differs()) {
      autosave.cancel()
      void saveDraft(true, true)
    }
  }
  function onPageHide(): void {
    if (!loading.value && !published.value && differs()) {
      autosave.cancel()
      void saveDraft(true, true)
    }
  }
  onMounted(() => {
    document.addEventListener('visibilitychange', onHidden)
    window.addEventListener('pagehide', onPageHide)
    void loadWeek(weekStart.value)
    void loadList()
  })
  onBeforeUnmount(() => {
    document.removeEventListener('visibilitychange', onHidden)
    window.removeEventListener('pagehide', onPageHide)
    // Closed without a route change (another tab of the page): the text still goes out.
    onPageHide()
  })
  onBeforeRouteLeave(async () => {
    await autosave.flush()
  })
  onBeforeRouteUpdate(async () => {
    await autosave.flush()
  })

  return {
    weekStart,
    journal,
    facts: shownFacts,
    theme,
    content,
    vows,
    score,
    loading,
    saving,
    deleting,
    aiRunning,
    note,
    list,
    listLoading,
    currentWeek,
    isCurrentWeek,
    published,
    wordCount,
    vowsFilled,
    previousWeek,
    nextWeek,
    backToCurrent,
    goTo,
    save,
    publish,
    unlock,
    remove,
    removeFromList,
    generateAi,
    useTemplate,
    addVow,
    removeVow,
    chooseScore,
    flush: autosave.flush,
  }
}
