import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { answerChoice, choiceQueue } from '@/core/choice'
import { i18n } from '@/core/i18n'
import { toastQueue } from '@/core/toast'
import { tagMemoryCache } from '@/tags/suggestions'
import { useTimeRecordStore } from '../store'
import type { TimeRecord } from '../types'
import CaptureBox from './CaptureBox.vue'
import type { CapturePreview } from './capturePreview'

const server = setupServer()
let uploads = 0
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

let pinia: ReturnType<typeof createPinia>
const mounted: VueWrapper[] = []

beforeEach(() => {
  uploads = 0
  toastQueue.splice(0)
  choiceQueue.splice(0)
  tagMemoryCache.clear()
  pinia = createPinia()
  setActivePinia(pinia)
  const auth = useAuthStore()
  auth.user = {
    id: 1,
    email: 'a@example.com',
    settings: {
      customTags: ['工作', '学习/英语', '旧项目'],
      archivedTags: ['旧项目'],
      timezone: 'Asia/Shanghai',
    },
  }
  auth.token = 'tok'
  server.use(
    http.post('*/upload/image', () => {
      uploads += 1
      return HttpResponse.json({
        success: true,
        data: { imagePath: `/uploads/images/${uploads}.jpg`, originalName: 'x.jpg', size: 3 },
      })
    }),
    http.get('*/records/tags', () =>
      HttpResponse.json({
        success: true,
        data: { all: [], frequent: ['工作', '旧项目'], recent: [], recentlyUsed: ['学习/英语'], ranking: [] },
      }),
    ),
    http.get('*/records/tag-memory', () => HttpResponse.json({ success: true, data: { samples: [] } })),
  )
})
afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
})

const emptyPreview: CapturePreview = { rows: [], ready: [] } as unknown as CapturePreview

function mountBox(props: Record<string, unknown> = {}) {
  const wrapper = mount(CaptureBox, {
    props: {
      text: '',
      preview: emptyPreview,
      summary: null,
      buttonKey: 'save',
      saving: false,
      todos: [{ id: 7, title: '写周报' }],
      linkedTodoId: null,
      date: '2026-03-10',
      zone: 'Asia/Shanghai',
      ...props,
    },
    global: { plugins: [pinia, i18n] },
    attachTo: document.body,
  })
  mounted.push(wrapper)
  return wrapper
}

const image = (name: string) => new File([new Uint8Array([1, 2, 3])], name, { type: 'image/png' })

async function pick(wrapper: VueWrapper, files: File[]) {
  const input = wrapper.get('[data-testid="capture-image-input"]')
  Object.defineProperty(input.element, 'files', { value: files, configurable: true })
  await input.trigger('change')
  await flushPromises()
}

async function paste(wrapper: VueWrapper, files: File[], text = '') {
  await wrapper.get('[data-testid="capture-input"]').trigger('paste', {
    clipboardData: {
      items: files.map((file) => ({ kind: 'file', getAsFile: () => file })),
      getData: (type: string) => (type === 'text/plain' ? text : ''),
    },
  })
  await flushPromises()
}

const toasts = () => toastQueue.map((entry) => entry.message)
const lastText = (wrapper: VueWrapper) => wrapper.emitted<[string]>('update:text')?.at(-1)?.[0]

describe('capture box save request', () => {
  it('carries the uploaded images, the rating and the linked todo', async () => {
    const box = mountBox({ text: '09:00-10:00 读书', linkedTodoId: 7 })
    await pick(box, [image('a.png'), image('b.png')])
    expect(box.findAll('[data-testid="capture-images"] img')).toHaveLength(2)
    await box.get('[data-testid="capture-rating-4"]').trigger('click')
    await box.setProps({ text: '09:00-10:00 读书' })
    await box.get('[data-testid="capture-save"]').trigger('click')
    expect(box.emitted('save')).toEqual([
      [
        {
          text: '09:00-10:00 读书',
          images: ['/uploads/images/1.jpg', '/uploads/images/2.jpg'],
          rating: 4,
          linkedTodoId: 7,
          linkedTodoTitle: '写周报',
        },
      ],
    ])
  })

  it('clears the rating when the chosen star is pressed again and moves it with the arrow keys', async () => {
    const box = mountBox({ text: 'x' })
    const star = (n: number) => box.get(`[data-testid="capture-rating-${n}"]`)
    await star(3).trigger('click')
    await box.setProps({ text: 'x' })
    await star(3).trigger('click')
    await box.get('[data-testid="capture-rating"]').trigger('keydown', { key: 'ArrowRight' })
    await box.get('[data-testid="capture-rating"]').trigger('keydown', { key: 'ArrowRight' })
    await box.get('[data-testid="capture-input"]').trigger('keydown', { key: 'Enter' })
    expect(box.emitted<[{ rating: number }]>('save')?.[0][0].rating).toBe(2)
  })

  it.each([
    ['with the end of the save', [{ saving: true }, { text: '', saving: false }]],
    ['before the save ends', [{ saving: true }, { text: '' }, { saving: false }]],
  ])('empties images and rating when a save empties the text %s', async (_name, steps) => {
    const box = mountBox({ text: '09:00-10:00 读书' })
    await pick(box, [image('a.png')])
    await box.get('[data-testid="capture-rating-5"]').trigger('click')
    for (const step of steps) await box.setProps(step)
    await box.get('[data-testid="capture-input"]').trigger('keydown', { key: 'Enter', ctrlKey: true })
    expect(box.emitted<[{ images: string[]; rating: number }]>('save')?.[0][0]).toMatchObject({
      images: [],
      rating: 0,
    })
  })

  it('keeps images and rating after a save that failed and left the text', async () => {
    const box = mountBox({ text: '09:00-10:00 读书' })
    await pick(box, [image('a.png')])
    await box.get('[data-testid="capture-rating-5"]').trigger('click')
    await box.setProps({ saving: true })
    await box.setProps({ saving: false })
    await box.get('[data-testid="capture-input"]').trigger('keydown', { key: 'Enter' })
    expect(box.emitted<[{ images: string[]; rating: number }]>('save')?.[0][0]).toMatchObject({
      images: ['/uploads/images/1.jpg'],
      rating: 5,
    })
  })

  it('empties images on clear and when another account signs in', async () => {
    const box = mountBox({ text: 'x' })
    await pick(box, [image('b.png')])
    await box.get('[data-testid="capture-clear"]').trigger('click')
    expect(box.emitted('clear')).toHaveLength(1)
    expect(box.findAll('[data-testid="capture-images"] img')).toHaveLength(0)

    await pick(box, [image('c.png')])
    useAuthStore().user = { id: 2, email: 'b@example.com', settings: {} }
    await flushPromises()
    expect(box.findAll('[data-testid="capture-images"] img')).toHaveLength(0)
  })
})

describe('capture box images', () => {
  it('refuses pasting 3 images beside 5 and names both counts', async () => {
    const box = mountBox()
    await pick(
      box,
      [1, 2, 3, 4, 5].map((n) => image(`${n}.png`)),
    )
    expect(uploads).toBe(5)
    await paste(box, [image('6.png'), image('7.png'), image('8.png')])
    expect(uploads).toBe(5)
    expect(toasts()).toContain('每个事件组最多只能上传6张图片。\n当前已有5张，粘贴3张将超出限制。')
  })

  it('refuses a file that is not an image and still uploads the images beside it', async () => {
    const box = mountBox()
    await pick(box, [new File(['%PDF'], 'plan.pdf', { type: 'application/pdf' }), image('a.png')])
    expect(toasts()).toContain('文件 plan.pdf 不是图片格式')
    expect(uploads).toBe(1)
  })

  it('leaves a paste with text to the text field', async () => {
    const box = mountBox()
    await paste(box, [image('a.png')], '会议纪要')
    expect(uploads).toBe(0)
  })

  it('uploads images dropped on the box', async () => {
    const box = mountBox()
    await box.get('[data-testid="capture-box"]').trigger('drop', {
      dataTransfer: { types: ['Files'], files: [image('a.png'), image('b.png')] },
    })
    await flushPromises()
    expect(uploads).toBe(2)
    expect(box.findAll('[data-testid="capture-images"] img')).toHaveLength(2)
  })

  it('reports a failed upload and attaches nothing', async () => {
    server.use(
      http.post('*/upload/image', () =>
        HttpResponse.json({ success: false, message: 'no' }, { status: 500 }),
      ),
    )
    const box = mountBox()
    await pick(box, [image('a.png')])
    expect(toasts()).toContain('图片上传失败，请重试')
    expect(box.findAll('[data-testid="capture-images"] img')).toHaveLength(0)
  })

  it('removes an image only after the user confirms', async () => {
    const box = mountBox()
    await pick(box, [image('a.png'), image('b.png')])
    await box.findAll('[data-testid="capture-image-remove"]')[0].trigger('click')
    expect(choiceQueue[0].message).toBe('确定要删除这张图片吗？')
    answerChoice(choiceQueue[0].id, 'cancel')
    await flushPromises()
    expect(box.findAll('[data-testid="capture-images"] img')).toHaveLength(2)
    await box.findAll('[data-testid="capture-image-remove"]')[0].trigger('click')
    answerChoice(choiceQueue[0].id, 'confirm')
    await flushPromises()
    const left = box.findAll('[data-testid="capture-images"] img')
    expect(left.map((img) => img.attributes('src'))).toEqual([
      expect.stringContaining('/uploads/images/2.jpg'),
    ])
  })
})

describe('capture box canvas entry', () => {
  it('shows the leading range in the time fields and writes edits back as one line', async () => {
    const box = mountBox({ entryMode: true, text: '14:00-16:15 写' })
    const field = box.get<HTMLTextAreaElement>('[data-testid="capture-input"]')
    expect(field.element.value).toBe('写')
    expect(box.get<HTMLInputElement>('[data-testid="capture-time-start"]').element.value).toBe('14:00')
    expect(box.get<HTMLInputElement>('[data-testid="capture-time-end"]').element.value).toBe('16:15')

    await field.setValue('写报告 #工作')
    expect(lastText(box)).toBe('14:00-16:15 写报告 #工作')

    await box.setProps({ text: '14:00-16:15 写报告 #工作' })
    await box.get('[data-testid="capture-time-start"]').setValue('1330')
    expect(lastText(box)).toBe('13:30-16:15 写报告 #工作')
    expect(box.emitted('timeChange')?.at(-1)).toEqual([{ startTime: '13:30', endTime: '16:15' }])
  })

  it.each([
    ['0920-1030 读书', '09:20-10:30 读书'],
    ['9:20到10:30+读书', '09:20-10:30 读书'],
    ['0920～1030', '09:20-10:30 '],
  ])('moves a range typed at the start (%s) into the fields', async (typed, expected) => {
    const box = mountBox({ entryMode: true, text: '14:00-15:00 ' })
    await box.get('[data-testid="capture-input"]').setValue(typed)
    expect(lastText(box)).toBe(expected)
    await box.setProps({ text: expected })
    expect(box.get<HTMLTextAreaElement>('[data-testid="capture-input"]').element.value).toBe(
      expected.slice(12),
    )
    expect(box.get<HTMLInputElement>('[data-testid="capture-time-start"]').element.value).toBe('09:20')
  })

  it('keeps a range with an invalid time in the text', async () => {
    const box = mountBox({ entryMode: true, text: '14:00-15:00 ' })
    await box.get('[data-testid="capture-input"]').setValue('2500-2600 x')
    expect(lastText(box)).toBe('14:00-15:00 2500-2600 x')
  })

  it('appends a chosen tag at the end and leaves the entry on Escape', async () => {
    const box = mountBox({ entryMode: true, text: '14:00-15:00 写' })
    await box.get('[data-testid="capture-tags"]').trigger('click')
    await flushPromises()
    const options = box.findAll('[data-testid="capture-tags-option"]')
    expect(options.map((o) => o.text())).toEqual(['#工作', '#学习/英语'])
    await options[1].trigger('click')
    expect(lastText(box)).toBe('14:00-15:00 写 #学习/英语')
    await box.get('[data-testid="capture-input"]').trigger('keydown', { key: 'Escape' })
    expect(box.emitted('cancel-entry')).toHaveLength(1)
  })

  it('keeps the chosen interval when the entry is cleared', async () => {
    const box = mountBox({ entryMode: true, text: '14:00-15:00 写' })
    await box.get('[data-testid="capture-clear"]').trigger('click')
    expect(box.emitted('clear')).toHaveLength(1)
    expect(lastText(box)).toBe('14:00-15:00 ')
  })

  it('hands the page a canvas draft and takes it back', async () => {
    const box = mountBox({ entryMode: true, text: '读书' })
    const api = box.vm as unknown as {
      applyCanvasRange(start: string, end: string): void
      takeCanvasDraft(): { text: string; start: string; end: string; lastRange: string | null }
      restoreCanvasDraft(draft: { text: string; start: string; end: string; lastRange: string | null }): void
    }
    api.applyCanvasRange('08:00', '24:00')
    expect(lastText(box)).toBe('08:00-00:00 读书')
    await box.setProps({ text: '08:00-00:00 读书' })
    const draft = api.takeCanvasDraft()
    expect(draft).toEqual({
      text: '08:00-00:00 读书',
      start: '08:00',
      end: '00:00',
      lastRange: '08:00-00:00',
    })
    api.applyCanvasRange('10:00', '11:00')
    api.restoreCanvasDraft(draft)
    expect(lastText(box)).toBe('08:00-00:00 读书')
  })
})

describe('capture box time picker', () => {
  const dayRecords = [{ start_time: '2026-03-10T00:30:00.000Z', end_time: '2026-03-10T01:30:00.000Z' }]

  it('refuses an overlap with a record of the day and writes a free range on the caret line', async () => {
    const box = mountBox({ text: '读书\n跑步', dayRecords })
    const field = box.get<HTMLTextAreaElement>('[data-testid="capture-input"]')
    field.element.setSelectionRange(5, 5)
    await field.trigger('click')
    await box.get('[data-testid="capture-time"]').trigger('click')
    await box.get('[data-testid="capture-time-start"]').setValue('0800')
    await box.get('[data-testid="capture-time-end"]').setValue('0900')
    await box.get('[data-testid="capture-time-confirm"]').trigger('click')
    expect(box.get('[data-testid="capture-time-problem"]').text()).toBe(
      '该时间段与已有记录冲突（08:30-09:30），请选择其他时间',
    )
    expect(box.emitted('update:text')).toBeUndefined()

    await box.get('[data-testid="capture-time-end"]').setValue('08:30')
    await box.get('[data-testid="capture-time-confirm"]').trigger('click')
    expect(lastText(box)).toBe('读书\n08:00-08:30 跑步')
  })

  it('sets the end from a preset, past midnight, and refuses equal times', async () => {
    const box = mountBox({ text: '' })
    await box.get('[data-testid="capture-time"]').trigger('click')
    await box.get('[data-testid="capture-time-start"]').setValue('23:30')
    await box.get('[data-testid="capture-time-preset-60"]').trigger('click')
    expect(box.get<HTMLInputElement>('[data-testid="capture-time-end"]').element.value).toBe('00:30')
    await box.get('[data-testid="capture-time-end"]').setValue('23:30')
    await box.get('[data-testid="capture-time-confirm"]').trigger('click')
    expect(box.get('[data-testid="capture-time-problem"]').text()).toBe('开始时间和结束时间不能相同')
  })
})

describe('capture box tag selector', () => {
  it('offers frequent and recent tags without archived ones and inserts the choice at the caret', async () => {
    const box = mountBox({ text: '09:00-10:00 读书 跑步' })
    const field = box.get<HTMLTextAreaElement>('[data-testid="capture-input"]')
    field.element.setSelectionRange(14, 14)
    await field.trigger('keyup')
    await box.get('[data-testid="capture-tags"]').trigger('click')
    await flushPromises()
    expect(box.findAll('[data-testid="capture-tags-frequent"]').map((b) => b.text())).toEqual(['#工作'])
    expect(box.findAll('[data-testid="capture-tags-recent"]').map((b) => b.text())).toEqual(['#学习/英语'])
    await box.get('[data-testid="capture-tags-frequent"]').trigger('click')
    expect(lastText(box)).toBe('09:00-10:00 读书 #工作 跑步')
  })

  it('says so when the library is empty or nothing matches', async () => {
    const box = mountBox({ library: ['旧项目'] })
    await box.get('[data-testid="capture-tags"]').trigger('click')
    await flushPromises()
    expect(box.get('[data-testid="capture-tags-empty"]').text()).toContain('还没有自定义标签')
    await box.setProps({ library: ['工作'] })
    await box.get('[data-testid="capture-tags-search"]').setValue('xyz')
    expect(box.get('[data-testid="capture-tags-nomatch"]').text()).toBe('未找到匹配的标签')
  })
})

describe('capture box "#" completion', () => {
  function tagged(id: number, full: string) {
    const [primary, secondary] = full.split('/')
    return {
      id,
      start_time: `2026-03-10T0${id}:00:00.000Z`,
      end_time: `2026-03-10T0${id}:30:00.000Z`,
      tags: [primary],
      hierarchicalTags: [{ full, primary, secondary }],
    }
  }

  it.each([
    ['the shown day', [tagged(1, '工作/周报'), tagged(2, '工作/周报')], [], ['工作/周报', '工作']],
    ['the record store', [], [tagged(1, '工作/周报')], ['工作/周报', '工作']],
    ['no loaded record', [], [], ['工作', '工作/周报']],
  ])('ranks tags by their use in %s', async (_name, dayRecords, held, order) => {
    useTimeRecordStore().records = held as unknown as TimeRecord[]
    const box = mountBox({ library: ['工作', '工作/周报', '学习/英语'], dayRecords })
    const field = box.get<HTMLTextAreaElement>('[data-testid="capture-input"]')
    field.element.focus()
    await field.setValue('读书 #工')
    const list = document.getElementById(field.attributes('aria-controls')!)!
    expect([...list.querySelectorAll('[role="option"]')].map((o) => o.textContent)).toEqual(
      order.map((tag) => `# ${tag}`),
    )
  })
})
