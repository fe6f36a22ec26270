/**
 * Moving between the diary's surfaces and the pages it opens, through the
 * browser history: opening a reader or editor pushes an entry that carries
 * where to go back to (`imprintReturn`), and going back returns to that entry
 * in the history when it is the one before, else replaces the current one.
 * Every function does nothing for a date that is not a calendar day.
 */
import { useRoute, useRouter, type LocationQueryRaw } from 'vue-router'
import {
  addressText,
  backTargetOf,
  DIARY_PATH,
  isCalendarDate,
  isDiaryAddress,
  stepOfAddress,
  surfaceQuery,
  todayQuery,
  type ArchiveLayout,
  type DiaryStep,
  type DiarySurface,
  type DiaryTab,
} from '../diaryAddress'

function historyState(): { back?: string | null; imprintReturn?: unknown } {
  return (typeof window !== 'undefined' ? (window.history.state as Record<string, unknown>) : null) ?? {}
}

export function useDiaryNavigation() {
  const router = useRouter()
  const route = useRoute()
  let backRunning: Promise<void> | null = null

  const currentAddress = () => addressText(route.path, route.query)

  async function replaceWith(address: string): Promise<void> {
    if (address !== currentAddress()) await router.replace(address)
  }

  function todayLocation(date: string): string | null {
    return isCalendarDate(date) ? addressText(DIARY_PATH, todayQuery(date)) : null
  }

  async function open(
    step: DiarySurface,
    date: string,
    options: { source?: string; origin?: string | null; layout?: ArchiveLayout } = {},
  ): Promise<void> {
    if (!isCalendarDate(date)) return
    if (options.source && isDiaryAddress(options.source) && options.source !== currentAddress()) {
      await router.replace(options.source)
    }
    const imprintReturn = options.source ?? currentAddress()
    await router.push({
      path: DIARY_PATH,
      query: surfaceQuery(step, date, options.layout ?? 'list', options.origin),
      state: { imprintReturn },
    })
  }

  async function external(path: string, date: string): Promise<void> {
    const today = todayLocation(date)
    if (!today) return
    await replaceWith(today)
    const query: LocationQueryRaw = { date, imprintFrom: date }
    if (path === '/app') query.view = 'list'
    await router.push({ path, query, state: { imprintReturn: today } })
  }

  async function tab(tab: DiaryTab, date?: string | null, origin?: string | null): Promise<void> {
    const from = isCalendarDate(date) ? date : isCalendarDate(origin) ? origin : null
    if (tab === 'today') {
      // The today tab is itself the today location of its day.
      const target = addressText(DIARY_PATH, from ? todayQuery(from) : { tab: 'today' })
      if (target !== currentAddress()) await router.push(target)
      return
    }
    if (date && isCalendarDate(date)) await replaceWith(todayLocation(date)!)
    const query: LocationQueryRaw = { tab }
    if (from) query.imprintOrigin = from
    await router.push({ path: DIARY_PATH, query, state: { imprintReturn: currentAddress() } })
  }

  function backTarget(): string {
    return backTargetOf(historyState().imprintReturn, route.query)
  }

  function back(): Promise<void> {
    if (backRunning) return backRunning
    backRunning = (async () => {
      const target = backTarget()
      if (historyState().back === target) {
        const arrived = new Promise<void>((resolve) => {
          const stop = router.afterEach(() => {
            stop()
            resolve()
          })
        })
        router.back()
        await arrived
      } else {
        await router.replace(target)
      }
    })().finally(() => {
      backRunning = null
    })
    return backRunning
  }

  const returnStep = (): DiaryStep => stepOfAddress(backTarget())

  return { open, external, tab, back, backTarget, returnStep, todayLocation }
}
