import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { i18n } from '@/core/i18n'
import type * as DiaryApi from '../api'
import { useDiaryArchiveStore } from '../archive/archiveStore'
import { useDailyReviewsStore } from '../store'
import type { DailyReview } from '../types'
import TodayImprintPanel from './TodayImprintPanel.vue'
import TodayTab from './TodayTab.vue'

const DAY = '2026-05-06'

const stream = reactive({
  entries: [] as unknown[],
  diaryHtml: '',
  draft: null,
  previousDiary: null,
  autoStatus: null,
  autoSettings: { enabled: false, time: '23:30', timezone: 'Asia/Shanghai' },
  ready: true,
  loading: false,
  saving: false,
  composing: false,
  applying: false,
  restoring: false,
  captureSaving: '',
  error: '',
})
const remove = vi.fn(async () => true)
vi.mock('./useImprintStream', () => ({
  useImprintStream: () => ({ state: stream, refresh: vi.fn(), remove, edit: vi.fn(), append: vi.fn() }),
}))
const context = reactive({ review: null as DailyReview | null, records: [], todos: [], contextError: false })
vi.mock('./useDayContext', () => ({ useDayContext: () => ({ state: context, refresh: vi.fn() }) }))
const getReview = vi.fn<(date: string) => Promise<DailyReview | null>>()
vi.mock('../api', async (original) => ({
  ...(await original<typeof DiaryApi>()),
  dailyReviewsApi: { getReview: (date: string) => getReview(date) },
}))
const push = vi.fn()
const route = reactive({ query: { tab: 'today', date: DAY } as Record<string, string> })
vi.mock('vue-router', () => ({
  useRoute: () => route,
  useRouter: () => ({ push }),
  onBeforeRouteUpdate: vi.fn(),
  onBeforeRouteLeave: vi.fn(),
}))
vi.mock('../composables/useDiaryNavigation', () => ({
  useDiaryNavigation: () => ({
    todayLocation: (date: string) => ({ query: { tab: 'today', date } }),
    open: vi.fn(),
    external: () => vi.fn(),
  }),
}))

const review = (content: string): DailyReview => ({ date: DAY, content }) as DailyReview

let pinia: ReturnType<typeof createPinia>
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date('2026-05-10T04:00:00Z'))
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = { id: 7, email: 'a@example.com' }
  auth.token = 'tok'
  Object.assign(stream, {
    entries: [],
    diaryHtml: '',
    ready: true,
    error: '',
    saving: false,
    captureSaving: '',
  })
  context.review = null
  getReview.mockReset()
  push.mockReset()
  remove.mockClear()
  i18n.global.locale.value = 'zh-CN'
})
afterEach(() => vi.useRealTimers())

function tab(props: Record<string, unknown> = {}) {
  return mount(TodayTab, {
    props: { date: DAY, ...props },
    global: { plugins: [pinia, i18n], stubs: { TodayImprintPanel: true, TodaySideCards: true } },
  })
}
const panelOf = (wrapper: ReturnType<typeof tab>) => wrapper.findComponent(TodayImprintPanel)

describe('the today tab', () => {
  it.each([
    ['', false, false],
    ['读取失败', false, true],
    ['读取失败', true, true],
  ])('with the stream error %j and ready %s reports a load error: %s', async (error, ready, expected) => {
    Object.assign(stream, { error, ready })
    expect(panelOf(tab()).props('loadError')).toBe(expected)
  })

  it.each([
    ['zh-CN', '5月6日星期三'],
    ['en', 'Wednesday, May 6'],
  ])('labels the day in %s with weekday, month and day only', (locale, label) => {
    i18n.global.locale.value = locale as 'zh-CN'
    expect(panelOf(tab()).props('dateLabel')).toBe(label)
  })

  it.each([
    ['no review', null, false],
    ['an empty review', review('<p>&nbsp;</p>'), false],
    ['a written review', review('<p>晚霞</p>'), true],
  ])(
    'after deleting the last moment of a day with %s, dailyReviews keeps the day only when written',
    async (_c, found, kept) => {
      const reviews = useDailyReviewsStore()
      const archive = useDiaryArchiveStore()
      reviews.putReview(review('<p>晚霞</p>'))
      archive.merge(review('<p>晚霞</p>'))
      getReview.mockResolvedValue(found)
      const wrapper = tab()
      panelOf(wrapper).vm.$emit('delete-capture', { id: 'c1', expectedVersion: 0 })
      await flushPromises()
      expect(remove).toHaveBeenCalledWith('c1', 0)
      expect(reviews.hasReview(DAY)).toBe(kept)
      expect(archive.entries.some((e) => e.date === DAY)).toBe(kept)
      expect(context.review).toEqual(kept ? found : null)
    },
  )

  it.each([
    [false, 1],
    [true, 0],
  ])('with a day editor open (%s) moves to another day %i times', (editorOpen, moves) => {
    const wrapper = tab({ editorOpen })
    panelOf(wrapper).vm.$emit('select-date', '2026-05-04')
    expect(push).toHaveBeenCalledTimes(moves)
  })
})
