import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { i18n } from '@/core/i18n'
import type { TimeRecord } from '../types'
import DayCanvas from './DayCanvas.vue'
import { TIME_AXIS_ORDER_KEY } from './timeAxisOrder'

const DAY = '2026-03-10'
const ZONE = 'Asia/Shanghai'
// With folds switched off and no interval shorter than 30 px, the axis is a plain 52 px per hour.
const PX_PER_MINUTE = 52 / 60
const VIEW_HEIGHT = 260

function record(id: number, start: string, end: string, extra: Partial<TimeRecord> = {}): TimeRecord {
  return {
    id,
    user_id: 1,
    start_time: new Date(`${DAY}T${start}:00+08:00`).toISOString(),
    end_time: new Date(`${DAY}T${end}:00+08:00`).toISOString(),
    content: `r${id}`,
    tags: [],
    hierarchicalTags: [],
    original_text: '',
    images: [],
    rating: 0,
    import_source: null,
    capture_location: null,
    created_at: '',
    ...extra,
  }
}

// Animation frames run only when a test asks, so "the pointer rests for four frames" is exact.
let frames: FrameRequestCallback[] = []
function runFrames(count: number) {
  for (let i = 0; i < count; i += 1) {
    const due = frames
    frames = []
    due.forEach((callback) => callback(0))
  }
}

let wrapper: VueWrapper | null = null

beforeEach(() => {
  localStorage.clear()
  frames = []
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback))
  vi.stubGlobal('cancelAnimationFrame', () => {})
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

async function mountCanvas(props: Record<string, unknown> = {}, folds = false) {
  wrapper = mount(DayCanvas, {
    attachTo: document.body,
    props: {
      records: [record(1, '08:00', '09:00')],
      date: DAY,
      zone: ZONE,
      ready: true,
      busy: false,
      tagColor: () => '#3366ff',
      activeRange: null,
      ...props,
    },
    global: { plugins: [i18n] },
  })
  if (!folds) await wrapper.find('input[type="checkbox"]').setValue(false)
  // jsdom lays nothing out: the scroller is a 260 px window at the top of the screen and the lane
  // moves up as it scrolls.
  const scroller = wrapper.find('[data-testid="canvas-scroll"]').element as HTMLElement
  const lane = wrapper.find('[data-testid="canvas-lane"]').element as HTMLElement
  scroller.getBoundingClientRect = () => new DOMRect(0, 0, 300, VIEW_HEIGHT)
  lane.getBoundingClientRect = () => new DOMRect(48, -scroller.scrollTop, 250, 1440 * PX_PER_MINUTE)
  return { canvas: wrapper, scroller, lane }
}

/** The screen y of a minute with the scroller at its current position. */
function screenY(scroller: HTMLElement, minute: number) {
  return minute * PX_PER_MINUTE - scroller.scrollTop
}

function pointer(target: EventTarget, type: string, clientY: number) {
  target.dispatchEvent(new PointerEvent(type, { pointerId: 1, button: 0, clientY, bubbles: true }))
}

describe('dragging out a range', () => {
  it('keeps scrolling while the pointer rests in the edge zone, and the range follows', async () => {
    const { canvas, scroller, lane } = await mountCanvas()
    scroller.scrollTop = 400
    pointer(lane, 'pointerdown', screenY(scroller, 630))
    // 54 px into the bottom zone: a quarter of that, 13.5 px, per frame.
    pointer(window, 'pointermove', 250)
    runFrames(4)
    await nextTick()
    expect(scroller.scrollTop).toBeCloseTo(454, 6)
    const live = canvas.find('[data-testid="canvas-selection"]').text()
    expect(live).toContain('10:30 – 13:30')
    pointer(window, 'pointerup', 250)
    expect(canvas.emitted('select')).toEqual([[{ start: 630, end: 810 }]])
    // Nothing scrolls once the pointer is up.
    runFrames(2)
    expect(scroller.scrollTop).toBeCloseTo(454, 6)
  })

  it('shows the range and its length while dragging', async () => {
    const { canvas, scroller, lane } = await mountCanvas()
    scroller.scrollTop = 450
    pointer(lane, 'pointerdown', screenY(scroller, 600))
    pointer(window, 'pointermove', screenY(scroller, 690))
    runFrames(1)
    await nextTick()
    expect(canvas.find('[data-testid="canvas-selection"]').text()).toContain('10:00 – 11:30 · 1小时30分钟')
  })

  it('Escape cancels the drag even when the focus is in another field, which never sees the key', async () => {
    const { canvas, scroller, lane } = await mountCanvas()
    scroller.scrollTop = 450
    const field = document.createElement('textarea')
    document.body.append(field)
    field.focus()
    const panelKeys = vi.fn()
    field.addEventListener('keydown', panelKeys)
    pointer(lane, 'pointerdown', screenY(scroller, 600))
    pointer(window, 'pointermove', screenY(scroller, 700))
    runFrames(1)
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    pointer(window, 'pointerup', screenY(scroller, 700))
    await nextTick()
    expect(canvas.emitted('select')).toBeUndefined()
    expect(canvas.find('[data-testid="canvas-selection"]').exists()).toBe(false)
    expect(panelKeys).not.toHaveBeenCalled()
  })

  it('checks conflicts against every record of the day, also those the search hides', async () => {
    const hidden = record(1, '08:00', '09:00')
    const { canvas, scroller, lane } = await mountCanvas({ records: [], occupiedRecords: [hidden] })
    scroller.scrollTop = 300
    pointer(lane, 'pointerdown', screenY(scroller, 450))
    pointer(window, 'pointermove', screenY(scroller, 510))
    pointer(window, 'pointerup', screenY(scroller, 510))
    await nextTick()
    expect(canvas.emitted('select')).toBeUndefined()
    expect(canvas.find('[data-testid="canvas-status"]').text()).toBe('这个时段已有记录，请选择其他留白。')
  })

  it('a change of the axis order drops a running drag', async () => {
    const { canvas, scroller, lane } = await mountCanvas()
    scroller.scrollTop = 450
    pointer(lane, 'pointerdown', screenY(scroller, 600))
    pointer(window, 'pointermove', screenY(scroller, 700))
    await canvas.find('[data-testid="canvas-order"]').trigger('click')
    pointer(window, 'pointerup', screenY(scroller, 700))
    expect(canvas.emitted('select')).toBeUndefined()
  })
})

describe('moving the open selection', () => {
  async function grabSelection() {
    const mounted = await mountCanvas({ activeRange: { start: 600, end: 660 } })
    mounted.scroller.scrollTop = 450
    const box = mounted.canvas.find('[data-testid="canvas-selection"]')
    expect(box.find('[data-testid="canvas-selection-move"]').text()).toBe('拖动调整')
    expect(box.attributes('title')).toBe(
      '拖动高亮框整体调整时间，时长不变；也可在弹框中修改起止时间。拖动时按 Esc 还原。',
    )
    pointer(box.element, 'pointerdown', screenY(mounted.scroller, 610))
    pointer(window, 'pointermove', screenY(mounted.scroller, 637))
    runFrames(1)
    await nextTick()
    return mounted
  }

  it('shifts the range by the dragged minutes, keeping its length, and hands it back as adjust', async () => {
    const { canvas, scroller } = await grabSelection()
    expect(canvas.find('[data-testid="canvas-selection"]').text()).toContain('10:30 – 11:30')
    pointer(window, 'pointerup', screenY(scroller, 637))
    expect(canvas.emitted('adjust')).toEqual([[{ start: 630, end: 690 }]])
    expect(canvas.emitted('select')).toBeUndefined()
  })

  it('Escape puts it back where it was', async () => {
    const { canvas, scroller } = await grabSelection()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    pointer(window, 'pointerup', screenY(scroller, 637))
    await nextTick()
    expect(canvas.emitted('adjust')).toBeUndefined()
    expect(canvas.find('[data-testid="canvas-selection"]').text()).toContain('10:00 – 11:00')
  })
})

describe('records on the canvas', () => {
  it('a click opens a folded long record first and asks to edit it only after that', async () => {
    const long = record(2, '12:00', '15:00', { content: '写作 #工作', tags: ['工作'] })
    const { canvas } = await mountCanvas({ records: [long] }, true)
    const block = () => canvas.findAll('[data-testid="canvas-block"]')[0]
    expect(block().text()).toContain('点击展开')
    await block().trigger('click')
    expect(canvas.emitted('edit')).toBeUndefined()
    expect(block().text()).toContain('12:00 – 15:00 · 3小时')
    // The content already names its tag, so it is not repeated.
    expect(block().text()).not.toContain('· #工作')
    await block().trigger('click')
    expect(canvas.emitted('edit')).toEqual([[long]])
  })

  it('marks images and a linked todo', async () => {
    const rich = record(3, '10:00', '11:00', { images: ['/uploads/a.jpg'], todo_id: 7 })
    const { canvas } = await mountCanvas({ records: [rich, record(4, '12:00', '13:00')] })
    const [first, second] = canvas.findAll('[data-testid="canvas-block"]')
    expect(first.find('[data-testid="canvas-block-image"]').exists()).toBe(true)
    expect(first.find('[data-testid="canvas-block-link"]').exists()).toBe(true)
    expect(second.find('[data-testid="canvas-block-image"]').exists()).toBe(false)
    expect(second.find('[data-testid="canvas-block-link"]').exists()).toBe(false)
  })

  it('while busy, nothing can be chosen or edited', async () => {
    const { canvas, scroller, lane } = await mountCanvas({ busy: true })
    await canvas.find('[data-testid="canvas-block"]').trigger('click')
    pointer(lane, 'pointerdown', screenY(scroller, 600))
    pointer(window, 'pointerup', screenY(scroller, 600))
    expect(canvas.emitted('edit')).toBeUndefined()
    expect(canvas.emitted('select')).toBeUndefined()
    expect(scroller.hasAttribute('inert')).toBe(true)
  })

  it('in "desc" order lists the latest record first and opens at the latest point', async () => {
    localStorage.setItem(TIME_AXIS_ORDER_KEY, 'desc')
    const { canvas, scroller } = await mountCanvas({
      records: [record(1, '08:00', '09:00'), record(2, '20:00', '21:00')],
    })
    await nextTick()
    await nextTick()
    expect(canvas.findAll('[data-testid="canvas-block"]').map((b) => b.text().slice(0, 2))).toEqual([
      'r2',
      'r1',
    ])
    // 21:00 is 3 hours below 24:00 on a plain axis: 156 px, opened 7 px above it.
    expect(scroller.scrollTop).toBeCloseTo(156 - 7, 6)
  })

  it('shows the check-in line and says it is not recorded time', async () => {
    const { canvas } = await mountCanvas({ wakePoint: { minute: 425 } })
    expect(canvas.find('[data-testid="canvas-wake"]').text()).toBe('07:05 打卡')
    expect(canvas.find('[data-testid="canvas-status"]').text()).toBe('07:05 打卡 · 不计入记录时长')
  })
})

describe('scrolling on its own', () => {
  afterEach(() => {
    vi.useRealTimers()
    delete (HTMLElement.prototype as Partial<HTMLElement>).scrollIntoView
  })

  function watchScrolls() {
    const scrolled: string[] = []
    HTMLElement.prototype.scrollIntoView = function (this: HTMLElement) {
      scrolled.push(this.dataset.testid ?? '')
    }
    return scrolled
  }

  it('brings the highlighted record into view and marks it', async () => {
    const scrolled = watchScrolls()
    const { canvas } = await mountCanvas({
      records: [record(1, '08:00', '09:00'), record(2, '20:00', '21:00')],
      highlightId: 2,
    })
    await nextTick()
    await nextTick()
    const marked = canvas
      .findAll('[data-testid="canvas-block"]')
      .filter((b) => b.attributes('data-highlighted'))
    expect(marked.map((b) => b.text().slice(0, 2))).toEqual(['r2'])
    expect(scrolled).toEqual(['canvas-block'])
  })

  it('brings a record just saved into view once it is drawn, and only once', async () => {
    const scrolled = watchScrolls()
    const { canvas } = await mountCanvas({ records: [record(1, '08:00', '09:00')], revealId: 7 })
    await nextTick()
    expect(scrolled).toEqual([])
    // The day reloads with the new record: now it can be shown.
    await canvas.setProps({ records: [record(1, '08:00', '09:00'), record(7, '20:00', '21:00')] })
    await nextTick()
    await nextTick()
    expect(scrolled).toEqual(['canvas-block'])
    await canvas.setProps({ records: [record(7, '20:00', '21:00')] })
    await nextTick()
    expect(scrolled).toEqual(['canvas-block'])
  })

  it('centres the current time once the page is laid out, and only once', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(`${DAY}T10:20:00+08:00`))
    const scrolled = watchScrolls()
    // The now line is measured only to centre it inside the canvas's own scroller; scrollIntoView
    // would move the page as well.
    const measured: string[] = []
    const measure = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      measured.push(this.dataset.testid ?? '')
      return new DOMRect(0, this.dataset.testid === 'canvas-now' ? 700 : 100, 10, 2)
    })
    const { canvas } = await mountCanvas({ positionReady: false })
    await nextTick()
    expect(measured.filter((id) => id === 'canvas-now')).toEqual([])
    await canvas.setProps({ positionReady: true })
    await nextTick()
    const scroller = canvas.get('[data-testid="canvas-scroll"]').element
    const centred = scroller.scrollTop
    await canvas.setProps({ date: '2026-03-09' })
    await canvas.setProps({ date: DAY })
    await nextTick()
    measure.mockRestore()
    expect(measured.filter((id) => id === 'canvas-now')).toEqual(['canvas-now'])
    expect(centred).toBeGreaterThan(0)
    expect(scrolled).toEqual([])
  })
})

describe('days without gaps to fill', () => {
  afterEach(() => vi.useRealTimers())

  it('tomorrow offers no gaps even in a zone whose evening is already the next day in UTC', async () => {
    // 20:00 on 16 December in Los Angeles is 04:00 on 17 December in UTC.
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date('2026-12-17T04:00:00Z'))
    const { canvas } = await mountCanvas({ records: [], date: '2026-12-17', zone: 'America/Los_Angeles' })
    expect(canvas.findAll('[data-testid="canvas-gap"]')).toHaveLength(0)
    await canvas.setProps({ date: '2026-12-16' })
    // Today: the gap runs up to now (20:00) and stops there.
    const gaps = canvas.findAll('[data-testid="canvas-gap"]')
    expect(gaps.map((g) => g.attributes('aria-label'))).toEqual([
      `${gaps[0].text()}：00:00 至 20:00 未记录，点击预填整段时间；开启拖选后可拖动选择部分时段`,
    ])
  })
})

describe('what the page can ask of the canvas', () => {
  it('gives the screen rectangle of a range on the lane', async () => {
    const { canvas, scroller } = await mountCanvas()
    scroller.scrollTop = 100
    const rect = (
      canvas.vm as unknown as { rangeRect(r: { start: number; end: number }): DOMRect | null }
    ).rangeRect({
      start: 600,
      end: 660,
    })
    expect(rect?.top).toBeCloseTo(600 * PX_PER_MINUTE - 100, 6)
    expect(rect?.height).toBeCloseTo(52, 6)
    expect(rect?.left).toBe(48)
  })

  it('sets the scroll restoration to manual while mounted and restores it after', async () => {
    history.scrollRestoration = 'auto'
    const { canvas } = await mountCanvas()
    expect(history.scrollRestoration).toBe('manual')
    canvas.unmount()
    wrapper = null
    expect(history.scrollRestoration).toBe('auto')
  })
})

describe('labels beside the current time', () => {
  afterEach(() => vi.useRealTimers())

  it('a short gap that ends at the now line keeps its text clear of the line’s label', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(`${DAY}T10:20:00+08:00`))
    const { canvas } = await mountCanvas({
      records: [record(1, '06:00', '07:00'), record(2, '07:20', '10:00')],
    })
    const shorts = canvas.findAll('[data-testid="canvas-short-gap"]')
    expect(shorts.map((s) => [s.text(), s.classes('rp-canvas__short--beside-now')])).toEqual([
      ['留白 20分钟', false],
      ['留白 20分钟', true],
    ])
  })
})

describe('the status line', () => {
  it.each([
    ['a read still going', { ready: false, failed: false }, '正在读取当天记录…'],
    ['a read that failed', { ready: false, failed: true }, '时间画布记录加载失败，请重试。'],
  ])('says %s', async (_name, props, text) => {
    const { canvas } = await mountCanvas({ records: [], ...props })
    expect(canvas.find('[data-testid="canvas-status"]').text()).toBe(text)
  })
})
