import { effectScope, nextTick, ref } from 'vue'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/core/api/apiClient'
import type { ImprintStream } from '../types'
import { useImprintStream } from './useImprintStream'

// Every stream call waits for the test to answer it.
const pending: {
  op: string
  date: string
  resolve: (s: ImprintStream) => void
  reject: (e: unknown) => void
}[] = []
function call(op: string) {
  return (date: string) =>
    new Promise<ImprintStream>((resolve, reject) => pending.push({ op, date, resolve, reject }))
}
vi.mock('../api', () => ({
  imprintApi: {
    get: (date: string) => call('get')(date),
    append: (date: string) => call('append')(date),
    edit: (date: string) => call('edit')(date),
    remove: (date: string) => call('remove')(date),
    compose: (date: string) => call('compose')(date),
    applyDraft: (date: string) => call('apply')(date),
    restoreDiary: (date: string) => call('restore')(date),
    saveSettings: vi.fn(),
  },
}))

function stream(revision: number, texts: string[]): ImprintStream {
  return {
    entries: texts.map((text, i) => ({
      id: `c${i}`,
      text,
      images: [],
      capturedAt: `2026-05-06T0${i}:00:00.000Z`,
      version: 0,
      source: 'text',
    })),
    diaryHtml: '',
    revision,
    draft: null,
    previousDiary: null,
    autoStatus: null,
    autoSettings: { enabled: false, time: '23:30', timezone: 'Asia/Shanghai' },
  }
}
const texts = (s: { entries: { text: string }[] }) => s.entries.map((e) => e.text)
const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

function controller() {
  const date = ref('2026-05-06')
  const c = effectScope().run(() =>
    useImprintStream({
      accountId: () => '7',
      token: () => 'tok',
      date: () => date.value,
      timeZone: () => 'Asia/Shanghai',
      active: () => true,
    }),
  )!
  return { c, date }
}

beforeEach(() => {
  pending.length = 0
})

describe('the stream controller', () => {
  it('keeps the newest revision, and of two equal ones the later-started request', async () => {
    const { c } = controller()
    const first = pending[0]
    void c.refresh()
    pending[1].resolve(stream(8, ['八']))
    await settle()
    first.resolve(stream(7, ['七']))
    await settle()
    expect(texts(c.state)).toEqual(['八'])

    void c.refresh()
    void c.refresh()
    pending[3].resolve(stream(9, ['后发']))
    await settle()
    pending[2].resolve(stream(9, ['先发']))
    await settle()
    expect(texts(c.state)).toEqual(['后发'])
  })

  it('a 404 without a capture code says the service is out of step; a 409 on edit reads the stream again', async () => {
    const { c } = controller()
    pending[0].reject(new ApiError('x', { response: { status: 404, data: { code: 'NOT_FOUND' } } }))
    await settle()
    expect(c.state.error).toBe('全天随手记暂不可用，请确认前后端版本已一起更新。')

    void c.refresh()
    pending[1].resolve(stream(1, ['原文']))
    await settle()
    const edit = c.edit('c0', '我的修改', 0)
    expect(c.state.captureSaving).toBe('c0')
    pending[2].reject(
      new ApiError('x', {
        response: {
          status: 409,
          data: { code: 'CAPTURE_VERSION_CONFLICT', message: '片段已在其他地方更新' },
        },
      }),
    )
    await settle()
    expect(pending[3].op).toBe('get')
    pending[3].resolve(stream(2, ['别处的改动']))
    expect(await edit).toBe(false)
    expect(texts(c.state)).toEqual(['别处的改动'])
    expect(c.state.error).toBe('片段已在其他地方更新')
    expect(c.state.captureSaving).toBe('')
  })

  it('a reply for the day it left never reaches the next day', async () => {
    const { c, date } = controller()
    const old = pending[0]
    date.value = '2026-05-05'
    await nextTick()
    expect(pending[1].date).toBe('2026-05-05')
    old.resolve(stream(5, ['六日的']))
    await settle()
    expect(c.state.ready).toBe(false)
    pending[1].resolve(stream(1, ['五日的']))
    await settle()
    expect(texts(c.state)).toEqual(['五日的'])
  })

  it('refuses a second append while one runs and anything before the first reply', async () => {
    const { c } = controller()
    expect(await c.append({ text: 'x' })).toBe(false)
    pending[0].resolve(stream(0, []))
    await settle()
    const running = c.append({ text: '一' })
    expect(await c.append({ text: '二' })).toBe(false)
    pending[1].resolve(stream(1, ['一']))
    expect(await running).toBe(true)
    expect(pending.filter((p) => p.op === 'append')).toHaveLength(1)
  })

  it("a conflict's error stays with its day when the day changes while the stream is read again", async () => {
    const { c, date } = controller()
    pending[0].resolve(stream(1, ['原文']))
    await settle()
    const edit = c.edit('c0', '我的修改', 0)
    pending[1].reject(
      new ApiError('x', {
        response: {
          status: 409,
          data: { code: 'CAPTURE_VERSION_CONFLICT', message: '片段已在其他地方更新' },
        },
      }),
    )
    await settle()
    expect(pending[2].op).toBe('get')
    date.value = '2026-05-05'
    await nextTick()
    pending[2].resolve(stream(2, ['别处的改动']))
    expect(await edit).toBe(false)
    expect(c.state.error).toBe('')
    pending[3].resolve(stream(1, ['五日的']))
    await settle()
    expect(texts(c.state)).toEqual(['五日的'])
    expect(c.state.error).toBe('')
  })
})
