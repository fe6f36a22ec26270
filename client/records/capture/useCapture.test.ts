import { HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { ref, type Ref } from 'vue'
import type { User } from '@/core/auth/types'
import { useAuthStore } from '@/core/auth/store'
import type { RecordTodo as Todo } from '../links'
import type { TimeRecord } from '../types'
import {
  answerNext,
  at,
  DAY,
  hold,
  installFakeService,
  resetNotices,
  signIn,
  toastTexts,
  ZONE,
  type FakeService,
} from '../openRecord/testService'
import { draftKey, readDraft } from './captureDraft'
import type { CaptureSaveRequest } from './saveRequest'
import { learnedTags, useCapture } from './useCapture'
import { until } from '@/testing/until'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())

const owner: User = {
  id: 1,
  email: 'a@example.com',
  settings: { timezone: ZONE, customTags: ['学习', '工作/周报'], darkMode: true },
}
const KEY = draftKey({
  baseUrl: 'https://velmoria.example/api',
  userId: 1,
  date: DAY,
  timeZone: ZONE,
}) as string

let service: FakeService
let dayRecords: Ref<TimeRecord[]>
let entryOpen: Ref<boolean>
let writable: Ref<boolean>
let onSaved: ReturnType<typeof vi.fn<(saved: TimeRecord[]) => void>>

function existing(start: string, end: string): TimeRecord {
  return {
    id: 9,
    user_id: 1,
    start_time: at(DAY, start),
    end_time: at(DAY, end),
    content: '已有',
    tags: [],
    hierarchicalTags: [],
    original_text: '',
    images: [],
    rating: 0,
    import_source: null,
    capture_location: null,
    created_at: at(DAY, start),
  }
}

function makeCapture(extra: { online?: () => boolean; storage?: Storage } = {}) {
  const capture = useCapture({
    date: ref(DAY),
    zone: ref(ZONE),
    dayRecords,
    writable,
    entryOpen,
    online: extra.online ?? (() => true),
    storage: extra.storage,
    onSaved,
  })
  return capture
}

function request(text: string, more: Partial<CaptureSaveRequest> = {}): CaptureSaveRequest {
  return { text, images: [], rating: 0, linkedTodoId: null, linkedTodoTitle: null, ...more }
}

/** Types `text` into a fresh box and returns it with the request the editor would send. */
function typed(text: string, more: Partial<CaptureSaveRequest> = {}) {
  const capture = makeCapture()
  capture.setText(text)
  return { capture, req: request(text, more) }
}

beforeEach(() => {
  localStorage.clear()
  resetNotices()
  setActivePinia(createPinia())
  service = installFakeService(server, owner)
  signIn(owner, 'tok-a')
  dayRecords = ref<TimeRecord[]>([])
  entryOpen = ref(false)
  writable = ref(true)
  onSaved = vi.fn<(saved: TimeRecord[]) => void>()
})

describe('saving the capture box', () => {
  it('sends every complete entry with images, rating and link, then empties the box', async () => {
    service.todos.set(5, { id: 5, title: '写报告', status: 'in-progress' } as Todo)
    const { capture, req } = typed('09:00-10:00 读书 #学习\n10:00-10:30 笔记', {
      images: ['/uploads/a.jpg', '/uploads/b.jpg'],
      rating: 4,
      linkedTodoId: 5,
      linkedTodoTitle: '写报告',
    })
    expect(await capture.save(req)).toBe(true)

    expect(service.batches).toHaveLength(1)
    expect(service.batches[0]).toEqual([
      expect.objectContaining({
        startTime: at(DAY, '09:00'),
        endTime: at(DAY, '10:00'),
        content: '读书',
        tags: ['学习'],
        originalText: '09:00-10:00 读书 #学习',
        images: ['/uploads/a.jpg', '/uploads/b.jpg'],
        rating: 4,
        todoId: 5,
      }),
      expect.objectContaining({ content: '笔记', startTime: at(DAY, '10:00'), todoId: 5 }),
    ])
    expect(capture.text.value).toBe('')
    expect(readDraft(localStorage, KEY)).toBeNull()
    expect(toastTexts('success')).toEqual(['成功保存 2 条记录，包含 2 张图片！'])
    expect(onSaved).toHaveBeenCalledTimes(1)
  })

  it('gives every record the linked todo’s tags and starts a pending todo', async () => {
    service.todos.set(7, {
      id: 7,
      title: '周报',
      status: 'pending',
      progress: 0,
      tags: ['工作/周报', '写作'],
    } as Todo)
    const { capture, req } = typed('09:00-10:00 起草 #学习', { linkedTodoId: 7, linkedTodoTitle: '周报' })
    expect(await capture.save(req)).toBe(true)
    expect(service.batches[0][0]).toMatchObject({
      tags: ['工作/周报', '写作'],
      hierarchicalTags: [
        { primary: '工作', full: '工作/周报' },
        { primary: '写作', full: '写作' },
      ],
    })
    expect(service.todoUpdates).toEqual([
      { id: 7, body: expect.objectContaining({ status: 'in-progress', progress: 5 }) },
    ])
    expect(toastTexts('success')).toEqual(['成功保存 1 条记录！'])
  })

  it('takes the single tag of a todo that has no list', async () => {
    service.todos.set(8, { id: 8, title: '跑步', status: 'in-progress', tag: '运动' } as Todo)
    const { capture, req } = typed('07:00-07:30 跑步', { linkedTodoId: 8, linkedTodoTitle: '跑步' })
    await capture.save(req)
    expect(service.batches[0][0]).toMatchObject({
      tags: ['运动'],
      hierarchicalTags: [{ primary: '运动', full: '运动' }],
    })
    expect(service.todoUpdates).toEqual([])
  })

  it('stops before any request when a new record overlaps one of the day', async () => {
    dayRecords.value = [existing('08:30', '09:30')]
    const { capture, req } = typed('08:00-09:00 读书')
    expect(await capture.save(req)).toBe(false)
    expect(service.batches).toEqual([])
    expect(toastTexts('error')).toEqual(['该时间段已经录入，请不要重复录入'])
    expect(readDraft(localStorage, KEY)?.pendingRevision).toBeUndefined()
  })

  it.each([
    [
      'while the canvas is syncing',
      () => ((entryOpen.value = true), (writable.value = false)),
      ['时间画布正在同步，请稍后再保存。'],
    ],
    ['without a token', () => (useAuthStore().token = null), []],
    ['without an account', () => (useAuthStore().user = null), []],
  ])('does nothing %s', async (_name, arrange, notices) => {
    const { capture, req } = typed('09:00-10:00 读书')
    arrange()
    expect(await capture.save(req)).toBe(false)
    expect(service.batches).toEqual([])
    expect(toastTexts()).toEqual(notices)
  })

  it('ignores a request whose text is not the stored draft', async () => {
    const { capture } = typed('09:00-10:00 读书')
    expect(await capture.save(request('09:00-10:00 读书!'))).toBe(false)
    expect(service.batches).toEqual([])
  })

  it('ignores a second save while one runs', async () => {
    const gate = hold()
    service.batchReply = async () => {
      await gate.opened
      return HttpResponse.json({ success: true, data: { records: [{ id: 1, userId: 1 }] } })
    }
    const { capture, req } = typed('09:00-10:00 读书')
    const first = capture.save(req)
    expect(await capture.save(req)).toBe(false)
    gate.open()
    expect(await first).toBe(true)
    expect(service.batches).toHaveLength(1)
  })

  it.each([
    ['a stored draft', undefined, '当前离线，草稿已留在本机。联网后可点保存。'],
    ['no usable storage', brokenStorage(), '当前离线，内容还在输入框里，本机存储不可用。'],
  ])('when offline with %s says where the text is', async (_name, storage, message) => {
    const capture = makeCapture({ online: () => false, storage })
    capture.setText('09:00-10:00 读书')
    expect(await capture.save(request('09:00-10:00 读书'))).toBe(false)
    expect(toastTexts('warning')).toEqual([message])
    expect(service.batches).toEqual([])
  })

  it.each([
    ['in the canvas entry, a bare range', true, '14:00-15:00 ', false],
    ['in the canvas entry, a range with words', true, '14:00-15:00 读', true],
    ['in the canvas entry, a range written with 至', true, '14:00至15:00', false],
    ['in the page box, a bare range', false, '14:00-15:00 ', true],
  ])('keeps a draft for %s: %s', (_name, open, text, kept) => {
    entryOpen.value = open
    const capture = makeCapture()
    capture.setText('08:00-09:00 旧的')
    capture.setText(text)
    expect(localStorage.getItem(KEY) !== null).toBe(kept)
    expect(capture.text.value).toBe(text)
  })

  it('still saves when the browser refuses to store drafts', async () => {
    const capture = makeCapture({ storage: brokenStorage() })
    capture.setText('09:00-10:00 读书')
    expect(await capture.save(request('09:00-10:00 读书'))).toBe(true)
    expect(service.batches).toHaveLength(1)
  })
})

function brokenStorage(): Storage {
  const refuse = () => {
    throw new DOMException('full', 'QuotaExceededError')
  }
  return { length: 0, clear: refuse, getItem: refuse, key: refuse, removeItem: refuse, setItem: refuse }
}

describe('a save whose outcome is unknown', () => {
  const refused = (status: number, message?: string) => () =>
    HttpResponse.json({ success: false, ...(message ? { message } : {}) }, { status })

  it.each([
    [
      '409 with the service’s words',
      refused(409, '与 08:30-09:30 已有 重叠'),
      '与 08:30-09:30 已有 重叠',
      false,
    ],
    ['409 without words', refused(409), '该时间段已经录入，请不要重复录入', false],
    ['400 without words', refused(400), '数据验证失败：请检查输入内容格式。', false],
    ['413', refused(413), '请求体过大：单次提交的数据量超过限制。请减少内容或分批保存。', false],
    ['403 with words', refused(403, '无权操作'), '无权操作', false],
    [
      'a reply that says not saved',
      () => HttpResponse.json({ success: false, error: '保存记录失败' }),
      '保存失败：保存记录失败',
      false,
    ],
    ['408', refused(408), '保存结果待确认。请先核对当天时间线，再决定是否重试。', true],
    ['500', refused(500, '内部错误'), '保存结果待确认。请先核对当天时间线，再决定是否重试。', true],
    [
      'a lost connection',
      () => HttpResponse.error(),
      '保存结果待确认。请先核对当天时间线，再决定是否重试。',
      true,
    ],
    [
      'a success without records',
      () => HttpResponse.json({ success: true, data: { records: [] } }),
      '保存结果待确认。请先核对当天时间线，再决定是否重试。',
      true,
    ],
  ])('after %s', async (_name, reply, message, stillPending) => {
    service.batchReply = reply
    const { capture, req } = typed('09:00-10:00 读书')
    expect(await capture.save(req)).toBe(false)
    expect(toastTexts('error')).toEqual([message])
    expect(capture.text.value).toBe('09:00-10:00 读书')
    expect(Boolean(readDraft(localStorage, KEY)?.pendingRevision)).toBe(stillPending)

    // The next save asks first exactly when the outcome was left unknown.
    service.batchReply = null
    resetNotices()
    const again = capture.save(req)
    if (stillPending) {
      const question = await answerNext('confirm')
      expect(question.message).toBe(
        '上次保存结果待确认。请先检查对应日期的时间线或进行中事项，确定没有保存后再继续。',
      )
    }
    expect(await again).toBe(true)
  })

  it('sends nothing when the user does not confirm the resend', async () => {
    service.batchReply = () => HttpResponse.error()
    const { capture, req } = typed('09:00-10:00 读书')
    await capture.save(req)
    service.batchReply = null
    const again = capture.save(req)
    await answerNext('cancel')
    expect(await again).toBe(false)
    expect(service.batches).toHaveLength(1)
    expect(readDraft(localStorage, KEY)?.pendingRevision).toBeTruthy()
  })
})

describe('a session change during a save', () => {
  it.each([
    ['the account', () => signIn({ id: 2, email: 'b@example.com', settings: { timezone: ZONE } }, 'tok-b')],
    ['the token', () => (useAuthStore().token = 'tok-a2')],
    ['the service address', () => localStorage.setItem('api_environment', 'local')],
  ])('a late success after a change of %s changes nothing', async (_name, change) => {
    const gate = hold()
    service.batchReply = async (bodies) => {
      await gate.opened
      return HttpResponse.json({
        success: true,
        data: { records: bodies.map((b, i) => ({ ...b, id: i + 1, userId: 1 })) },
      })
    }
    const { capture, req } = typed('09:00-10:00 读书')
    const saving = capture.save(req)
    await until(() => expect(service.batches).toHaveLength(1))
    change()
    gate.open()
    expect(await saving).toBe(false)
    expect(toastTexts()).toEqual([])
    expect(onSaved).not.toHaveBeenCalled()
    // The old scope's draft stays marked: whether it was saved is for its owner to check.
    expect(readDraft(localStorage, KEY)?.pendingRevision).toBeTruthy()
  })

  it('a late failure after a switch shows nothing', async () => {
    const gate = hold()
    service.batchReply = async () => {
      await gate.opened
      return HttpResponse.error()
    }
    const { capture, req } = typed('09:00-10:00 读书')
    const saving = capture.save(req)
    await until(() => expect(service.batches).toHaveLength(1))
    signIn({ id: 2, email: 'b@example.com', settings: { timezone: ZONE } }, 'tok-b')
    gate.open()
    expect(await saving).toBe(false)
    expect(toastTexts()).toEqual([])
  })

  it('a switch while the resend question is open stops the save', async () => {
    service.batchReply = () => HttpResponse.error()
    const { capture, req } = typed('09:00-10:00 读书')
    await capture.save(req)
    service.batchReply = null
    const again = capture.save(req)
    useAuthStore().token = 'tok-a2'
    await answerNext('confirm')
    expect(await again).toBe(false)
    expect(service.batches).toHaveLength(1)
  })
})

describe('the open record from the capture box', () => {
  it('a line with only a start time starts an open record and empties the box', async () => {
    const { capture, req } = typed('23:00 写作 #创作')
    expect(await capture.save(req)).toBe(true)
    expect(service.batches).toEqual([])
    expect(service.profileUpdates.at(-1)).toEqual({
      settings: {
        openRecord: { content: '写作 #创作', startTime: at(DAY, '23:00'), createdAt: expect.any(String) },
      },
    })
    expect(capture.text.value).toBe('')
    expect(readDraft(localStorage, KEY)).toBeNull()
    expect(toastTexts('success')).toEqual(['已开始：写作 #创作（23:00 起，进行中）'])
  })

  it('a line that is neither complete nor a single start saves nothing', async () => {
    const { capture, req } = typed('09:00 写作\n10:00 开会')
    expect(await capture.save(req)).toBe(false)
    expect(service.batches).toEqual([])
    expect(service.profileUpdates).toEqual([])
  })

  describe('with an open record started at 09:00, saving 10:00-11:00 开会', () => {
    beforeEach(() => {
      const open = { content: '读书', startTime: at(DAY, '09:00'), createdAt: at(DAY, '09:00') }
      service.user = { ...owner, settings: { ...owner.settings, openRecord: open } }
      signIn(service.user, 'tok-a')
    })

    it.each([
      ['取消', 'cancel', 0, '读书'],
      ['继续进行', 'continue', 1, '读书'],
      ['以 10:00 结束', 'end', 2, null],
    ])('answering %s', async (_label, answer, batches, left) => {
      const { capture, req } = typed('10:00-11:00 开会')
      const saving = capture.save(req)
      const question = await answerNext(answer)
      expect(question.message).toBe('要以 10:00 结束「读书」吗？')
      expect(question.options.map((o) => o.label)).toEqual(['取消', '继续进行', '以 10:00 结束'])
      await saving
      expect(service.batches).toHaveLength(batches)
      if (answer === 'end') {
        expect(service.batches[0]).toEqual([
          expect.objectContaining({
            startTime: at(DAY, '09:00'),
            endTime: at(DAY, '10:00'),
            content: '读书',
          }),
        ])
      }
      if (batches > 0)
        expect(service.batches.at(-1)?.[0]).toMatchObject({ content: '开会', startTime: at(DAY, '10:00') })
      expect(capture.openRecord.current.value?.content ?? null).toBe(left)
      expect(capture.text.value).toBe(answer === 'cancel' ? '10:00-11:00 开会' : '')
    })

    it('does not ask when the new records start before the open one', async () => {
      const { capture, req } = typed('07:00-08:00 早读')
      expect(await capture.save(req)).toBe(true)
      expect(service.batches).toHaveLength(1)
    })
  })
})

describe('learning new tags', () => {
  it.each([
    ['a new top-level tag', ['运动'], [], ['运动']],
    ['a nested path under an unknown first level', ['学习/英语'], [], ['学习/英语', '学习']],
    ['a nested path whose first level is in the library', ['工作/项目A'], ['工作'], ['工作/项目A']],
    [
      'a nested path whose first level has a child in the library',
      ['工作/项目A'],
      ['工作/周报'],
      ['工作/项目A'],
    ],
    ['a first level that only shares a prefix', ['工作/项目A'], ['工作室'], ['工作/项目A', '工作']],
    [
      'two paths under one new first level',
      ['读书/小说', '读书/历史'],
      [],
      ['读书/小说', '读书', '读书/历史'],
    ],
    ['a path already in the library', ['学习'], ['学习'], []],
  ])('%s', (_name, paths, library, learned) => {
    expect(learnedTags(paths, library)).toEqual(learned)
  })

  it('adds new paths to the library with the profile defaults, keeps the user’s own, and says so', async () => {
    const { capture, req } = typed('09:00-10:00 读书 #阅读/小说 #学习')
    await capture.save(req)
    await until(() => expect(toastTexts('success')).toContain('自动学习新标签: 阅读/小说, 阅读'))
    expect(service.profileUpdates).toEqual([
      {
        settings: {
          darkMode: true,
          autoSave: true,
          reminder: false,
          reminderInterval: 60,
          customTags: ['学习', '工作/周报', '阅读/小说', '阅读'],
        },
      },
    ])
    expect(useAuthStore().user?.settings?.customTags).toEqual(['学习', '工作/周报', '阅读/小说', '阅读'])
  })

  it('keeps a tag another window added to the library since this one loaded it', async () => {
    const { capture, req } = typed('09:00-10:00 跑步 #运动')
    service.user = {
      ...service.user,
      settings: { ...service.user.settings, customTags: ['学习', '工作/周报', '旅行'] },
    }
    await capture.save(req)
    await until(() => expect(service.profileUpdates).toHaveLength(1))
    expect(service.profileUpdates[0].settings?.customTags).toEqual(['学习', '工作/周报', '旅行', '运动'])
  })

  it('learns exactly the new tags its preview announced', async () => {
    const { capture, req } = typed('09:00-10:00 写周报 #工作/周报\n10:00-11:00 上课 #学习/新课')
    expect(capture.preview.value.rows.map((row) => row.newTags)).toEqual([[], ['学习/新课']])
    await capture.save(req)
    await until(() => expect(service.profileUpdates).toHaveLength(1))
    expect(service.profileUpdates[0].settings?.customTags).toEqual(['学习', '工作/周报', '学习/新课'])
  })

  it('learns nothing when every tag is known', async () => {
    const { capture, req } = typed('09:00-10:00 读书 #学习')
    await capture.save(req)
    expect(service.profileUpdates).toEqual([])
  })
})
