import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount } from '@vue/test-utils'
import { ReviewRequestError } from '../api'
import type { DailyReview } from '../types'
import {
  AUTOSAVE_DELAY_MS,
  AUTOSAVE_MAX_WAIT_MS,
  useReviewSaving,
  type ReviewSaveRequest,
} from './useReviewSaving'

/** A fake service holding one review with a revision, refusing saves from an older one. */
function fakeService(initial: DailyReview | null) {
  let stored = initial
  const requests: ReviewSaveRequest[] = []
  return {
    requests,
    stored: () => stored,
    otherWindowSaves(content: string) {
      stored = { date: '2026-05-04', content, revision: (stored?.revision ?? 0) + 1 }
    },
    async save(request: ReviewSaveRequest): Promise<DailyReview> {
      requests.push(request)
      if (request.baseRevision !== undefined && request.baseRevision !== (stored?.revision ?? 0)) {
        throw new ReviewRequestError(409, { message: 'conflict', code: 'REVIEW_CONFLICT' })
      }
      stored = { date: request.date, content: request.content, revision: (stored?.revision ?? 0) + 1 }
      return stored
    },
  }
}

function setup(initial: DailyReview | null) {
  const service = fakeService(initial)
  let html = initial?.content ?? ''
  const saving = useReviewSaving({
    date: () => '2026-05-04',
    currentHtml: () => (html ? html : null),
    save: (request) => service.save(request),
    loadLatest: async () => service.stored(),
  })
  saving.start(initial, html)
  return {
    service,
    saving,
    type(next: string) {
      html = next
      saving.changed()
    },
    html: () => html,
  }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('saving an open review', () => {
  it('autosaves once after the pause, from the revision the editor opened', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 3 })
    type('<p>ab</p>')
    type('<p>abc</p>')
    expect(saving.state.value).toBe('pending')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.requests).toEqual([{ date: '2026-05-04', content: '<p>abc</p>', baseRevision: 3 }])
    expect(saving.state.value).toBe('saved')
    type('<p>abcd</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.requests[1].baseRevision).toBe(4)
  })

  it('a new day starts from revision 0, so a second window that also starts one gets a conflict', async () => {
    const { service, saving, type } = setup(null)
    service.otherWindowSaves('<p>from the other window</p>')
    type('<p>mine</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(saving.state.value).toBe('conflict')
    expect(saving.theirs.value?.content).toBe('<p>from the other window</p>')
    expect(service.stored()?.content).toBe('<p>from the other window</p>')
  })

  it('after a conflict nothing is saved quietly; keeping mine stores it over the newer revision', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 1 })
    service.otherWindowSaves('<p>theirs</p>')
    type('<p>mine</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(saving.state.value).toBe('conflict')
    type('<p>mine, more</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2)
    expect(service.requests).toHaveLength(1)
    expect(await saving.keepMine()).toBe(true)
    expect(service.stored()).toMatchObject({ content: '<p>mine, more</p>', revision: 3 })
    expect(saving.state.value).toBe('saved')
  })

  it('taking theirs answers their text and saves from their revision afterwards', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 1 })
    service.otherWindowSaves('<p>theirs</p>')
    await expect(saving.saveNow(false)).resolves.toBe(false)
    type('<p>mine</p>')
    await saving.saveNow(false)
    expect(saving.takeTheirs()).toBe('<p>theirs</p>')
    type('<p>theirs, edited</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.stored()).toMatchObject({ content: '<p>theirs, edited</p>', revision: 3 })
  })

  it('an explicit save that fails for another reason rejects; a quiet one only reports', async () => {
    const saving = useReviewSaving({
      date: () => '2026-05-04',
      currentHtml: () => '<p>x</p>',
      save: () => Promise.reject(new ReviewRequestError(500, { message: 'down' })),
      loadLatest: async () => null,
    })
    saving.start(null, '')
    await expect(saving.saveNow(false)).rejects.toThrow('down')
    await expect(saving.saveNow(true)).resolves.toBe(false)
    expect(saving.state.value).toBe('failed')
  })
})

describe('typed text is never left unsaved', () => {
  it.each([
    { pauseMs: 900, label: 'pauses under a second' },
    { pauseMs: 2000, label: 'pauses just under the autosave pause' },
  ])('a long stretch of typing with $label is saved while it goes on', async ({ pauseMs }) => {
    const { service, type } = setup(null)
    let text = ''
    for (let n = 0; n < 20; n++) {
      text += 'x'
      type(`<p>${text}</p>`)
      await vi.advanceTimersByTimeAsync(pauseMs)
    }
    // 20 changes over 18–40 s: the first save goes out at the maximum wait, not after the typing.
    expect(service.requests.length).toBeGreaterThanOrEqual(2)
    expect(service.requests[0].content).toMatch(/^<p>x+<\/p>$/)
    const firstAt = Math.ceil(AUTOSAVE_MAX_WAIT_MS / pauseMs) + 1
    expect(service.requests[0].content.length).toBeLessThanOrEqual(`<p></p>`.length + firstAt)
  })

  it('flushing before the editor is left stores the text at once and reports it', async () => {
    const { service, saving, type } = setup({ date: '2026-05-04', content: '<p>a</p>', revision: 2 })
    await expect(saving.flush()).resolves.toBe(true)
    expect(service.requests).toHaveLength(0)
    type('<p>ab</p>')
    await expect(saving.flush()).resolves.toBe(true)
    expect(service.stored()).toMatchObject({ content: '<p>ab</p>', revision: 3 })
    service.otherWindowSaves('<p>theirs</p>')
    type('<p>abc</p>')
    await expect(saving.flush()).resolves.toBe(false)
    expect(saving.state.value).toBe('conflict')
  })

  function host(options: {
    saveOnUnload?: (r: ReviewSaveRequest) => Promise<DailyReview | null> | false
    editorGone?: () => boolean
  }) {
    const service = fakeService(null)
    let html = ''
    let api!: ReturnType<typeof useReviewSaving>
    const Host = defineComponent({
      setup() {
        api = useReviewSaving({
          date: () => '2026-05-04',
          currentHtml: () => {
            if (options.editorGone?.()) throw new Error('the editor is gone')
            return html || null
          },
          save: (request) => service.save(request),
          loadLatest: async () => service.stored(),
          saveOnUnload: options.saveOnUnload,
        })
        api.start(null, '')
        return () => h('div')
      },
    })
    const wrapper = mount(Host, { attachTo: document.body })
    return {
      service,
      wrapper,
      type(next: string) {
        html = next
        api.changed()
      },
      api: () => api,
    }
  }

  it('an editor taken away before the pause ends still stores what it held', async () => {
    let gone = false
    const { service, wrapper, type } = host({ editorGone: () => gone })
    type('<p>last words</p>')
    wrapper.unmount()
    gone = true
    await vi.advanceTimersByTimeAsync(0)
    expect(service.stored()?.content).toBe('<p>last words</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.requests).toHaveLength(1)
  })

  it.each([
    { label: 'sent through the request that outlives the page', sends: true, asked: false },
    { label: 'that cannot be sent makes the browser ask', sends: false, asked: true },
  ])('unloading with unsaved text: a save $label', ({ sends, asked }) => {
    const sent: ReviewSaveRequest[] = []
    const { wrapper, type } = host({
      saveOnUnload: (request) => {
        sent.push(request)
        return sends ? Promise.resolve(null) : false
      },
    })
    type('<p>before reload</p>')
    const event = new Event('beforeunload', { cancelable: true })
    window.dispatchEvent(event)
    expect(sent).toEqual([{ date: '2026-05-04', content: '<p>before reload</p>', baseRevision: 0 }])
    expect(event.defaultPrevented).toBe(asked)
    wrapper.unmount()
  })

  it('a page that stays after the unload save goes on from the revision that save made', async () => {
    const { wrapper, type, service } = host({
      saveOnUnload: (request) => service.save(request),
    })
    type('<p>before the question</p>')
    window.dispatchEvent(new Event('beforeunload', { cancelable: true }))
    await vi.advanceTimersByTimeAsync(0)
    type('<p>before the question, and after</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    expect(service.requests.map((r) => r.baseRevision)).toEqual([0, 1])
    expect(service.stored()?.content).toBe('<p>before the question, and after</p>')
    wrapper.unmount()
  })

  it('unloading with everything stored neither sends nor asks', async () => {
    const sent: ReviewSaveRequest[] = []
    const { wrapper, type } = host({ saveOnUnload: (request) => (sent.push(request), Promise.resolve(null)) })
    type('<p>stored</p>')
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS)
    const event = new Event('beforeunload', { cancelable: true })
    window.dispatchEvent(event)
    expect(sent).toEqual([])
    expect(event.defaultPrevented).toBe(false)
    wrapper.unmount()
  })
})
