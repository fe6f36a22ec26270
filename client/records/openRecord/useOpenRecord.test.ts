import { flushPromises, mount } from '@vue/test-utils'
import { HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import type { User } from '@/core/auth/types'
import { i18n } from '@/core/i18n'
import OpenRecordCard from './OpenRecordCard.vue'
import { useOpenRecord } from './useOpenRecord'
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
} from './testService'
import { until } from '@/testing/until'

const server = setupServer()
beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => {
  server.resetHandlers()
  vi.useRealTimers()
})
afterAll(() => server.close())

const running = { content: '写作 #创作', startTime: at(DAY, '23:00'), createdAt: at(DAY, '23:00') }
const owner: User = {
  id: 1,
  email: 'a@example.com',
  settings: { timezone: ZONE, customTags: ['创作'], darkMode: true, openRecord: running },
}

let service: FakeService
let clock: number

function controller(onSaved = vi.fn()) {
  return useOpenRecord({ zone: ref(ZONE), onSaved, now: () => clock })
}

beforeEach(() => {
  localStorage.clear()
  resetNotices()
  setActivePinia(createPinia())
  service = installFakeService(server, owner)
  signIn(owner, 'tok-a')
  clock = Date.parse(at('2026-03-11', '00:30'))
})

describe('ending the open record', () => {
  it('saves the span past midnight as two records, then clears the setting and keeps the others', async () => {
    const onSaved = vi.fn()
    const open = controller(onSaved)
    const ending = open.endNow()
    const question = await answerNext('end')
    expect(question.message).toBe('要以 00:30 结束「写作 #创作」吗？')
    expect(question.options.map((o) => o.label)).toEqual(['取消', '以 00:30 结束'])
    expect(await ending).toBe('ended')

    expect(service.batches).toHaveLength(1)
    expect(service.batches[0].map((r) => [r.startTime, r.endTime, r.content, r.tags])).toEqual([
      [at(DAY, '23:00'), at('2026-03-11', '00:00'), '写作', ['创作']],
      [at('2026-03-11', '00:00'), at('2026-03-11', '00:30'), '写作', ['创作']],
    ])
    expect(service.profileUpdates).toEqual([{ settings: { openRecord: null } }])
    expect(open.current.value).toBeNull()
    expect(service.user.settings).toMatchObject({ customTags: ['创作'], darkMode: true })
    expect(toastTexts('success')).toEqual(['已记下：写作 #创作（23:00-00:30）'])
    expect(onSaved).toHaveBeenCalledWith(
      expect.arrayContaining([expect.objectContaining({ content: '写作' })]),
    )
  })

  it.each([
    ['less than a minute after the start', at(DAY, '23:00'), '结束时间需要晚于开始时间至少 1 分钟'],
    [
      'more than 24 hours after the start',
      at('2026-03-11', '23:01'),
      '进行中已超过 24 小时，请放弃后在输入框里补记完整时间',
    ],
  ])('refuses an end %s without saving anything', async (_name, end, message) => {
    clock = Date.parse(end)
    const ending = controller().endNow()
    await answerNext('end')
    expect(await ending).toBe('failed')
    expect(toastTexts('error')).toEqual([message])
    expect(service.batches).toEqual([])
    expect(service.profileUpdates).toEqual([])
  })

  it.each([
    [
      'a refusal with the service’s words',
      () =>
        HttpResponse.json(
          { success: false, message: '该时间段已有记录（23:10-23:40 开会）' },
          { status: 409 },
        ),
      '该时间段已有记录（23:10-23:40 开会）',
    ],
    ['a lost connection', () => HttpResponse.error(), '结束失败，请重试'],
  ])('keeps the open record after %s', async (_name, reply, message) => {
    service.batchReply = reply
    const open = controller()
    const ending = open.endNow()
    await answerNext('end')
    expect(await ending).toBe('failed')
    expect(toastTexts('error')).toEqual([message])
    expect(service.profileUpdates).toEqual([])
    expect(open.current.value).not.toBeNull()
  })

  it('asks once when 结束 is pressed again while the question is open', async () => {
    const open = controller()
    const first = open.endNow()
    expect(await open.endNow()).toBe('cancelled')
    await answerNext('end')
    expect(await first).toBe('ended')
    expect(service.batches).toHaveLength(1)
  })

  it('changes nothing when the answer is 取消', async () => {
    const ending = controller().endNow()
    await answerNext('cancel')
    expect(await ending).toBe('cancelled')
    expect(service.batches).toEqual([])
  })

  it('drops a reply that arrives after an account switch', async () => {
    const gate = hold()
    service.batchReply = async (bodies) => {
      await gate.opened
      return HttpResponse.json({
        success: true,
        data: { records: bodies.map((b, i) => ({ ...b, id: i + 1, userId: 1 })) },
      })
    }
    const open = controller()
    const ending = open.endNow()
    await answerNext('end')
    await until(() => expect(service.batches).toHaveLength(1))
    signIn({ id: 2, email: 'b@example.com', settings: { timezone: ZONE } }, 'tok-b')
    gate.open()
    expect(await ending).toBe('stale')
    expect(service.profileUpdates).toEqual([])
    expect(toastTexts()).toEqual([])
  })
})

describe('starting an open record', () => {
  it('stores only the open record, with its start and creation time', async () => {
    signIn({ ...owner, settings: { timezone: ZONE, customTags: ['创作'] } }, 'tok-a')
    const open = controller()
    expect(await open.start('读书', new Date(at(DAY, '21:15')))).toBe(true)
    expect(service.profileUpdates).toEqual([
      {
        settings: {
          openRecord: {
            content: '读书',
            startTime: at(DAY, '21:15'),
            createdAt: new Date(clock).toISOString(),
          },
        },
      },
    ])
    expect(open.current.value?.content).toBe('读书')
    expect(toastTexts('success')).toEqual(['已开始：读书（21:15 起，进行中）'])
  })

  it('asks to end the running one at the new start first, without offering to keep it going', async () => {
    const open = controller()
    const starting = open.start('读书', new Date(at('2026-03-11', '00:10')))
    const question = await answerNext('end')
    expect(question.options.map((o) => o.id)).toEqual(['cancel', 'end'])
    expect(question.message).toBe('要以 00:10 结束「写作 #创作」吗？')
    expect(await starting).toBe(true)
    expect(service.batches[0].at(-1)?.endTime).toBe(at('2026-03-11', '00:10'))
    expect(open.current.value).toMatchObject({ content: '读书', startTime: at('2026-03-11', '00:10') })
  })

  it('ends the running one now when the new start is earlier', async () => {
    const starting = controller().start('读书', new Date(at(DAY, '22:00')))
    const question = await answerNext('end')
    expect(question.message).toBe('要以 00:30 结束「写作 #创作」吗？')
    await starting
  })

  it('does not start when the running one is kept', async () => {
    const open = controller()
    const starting = open.start('读书', new Date(at('2026-03-11', '00:10')))
    await answerNext('cancel')
    expect(await starting).toBe(false)
    expect(service.profileUpdates).toEqual([])
    expect(open.current.value?.content).toBe('写作 #创作')
  })
})

describe('discarding the open record', () => {
  it.each([
    ['放弃', 'confirm', [{ settings: { openRecord: null } }], null],
    ['保留', 'cancel', [], '写作 #创作'],
  ])('answering %s', async (_label, answer, updates, left) => {
    const open = controller()
    const discarding = open.discard()
    const question = await answerNext(answer)
    expect(question.message).toBe('放弃后不会生成记录')
    expect(question.options.map((o) => o.label)).toEqual(['保留', '放弃'])
    await discarding
    expect(service.profileUpdates).toEqual(updates)
    expect(open.current.value?.content ?? null).toBe(left)
    expect(service.batches).toEqual([])
  })

  it('says so when the service does not take it', async () => {
    service.profileReply = () => HttpResponse.json({ success: false, error: 'x' }, { status: 500 })
    const discarding = controller().discard()
    await answerNext('confirm')
    expect(await discarding).toBe(false)
    expect(toastTexts('error')).toEqual(['操作失败，请重试'])
  })
})

describe('the open-record card', () => {
  function mountCard() {
    const open = controller()
    const wrapper = mount(OpenRecordCard, {
      props: { controller: open, zone: ZONE },
      global: { plugins: [i18n] },
    })
    return { open, wrapper }
  }

  it.each([
    ['under an hour, the same day', at(DAY, '23:45'), '进行中 · 23:00 开始 · 已 45 分钟'],
    ['past an hour, the next day', at('2026-03-11', '01:07'), '进行中 · 3月10日23:00 开始 · 已 2 小时 7 分'],
  ])('shows the start and the time passed %s', (_name, now, heading) => {
    vi.useFakeTimers({ now: Date.parse(now), toFake: ['Date', 'setInterval', 'clearInterval'] })
    const { wrapper } = mountCard()
    expect(wrapper.get('[data-testid="open-record-heading"]').text()).toBe(heading)
    expect(wrapper.get('[data-testid="open-record-content"]').text()).toBe('写作 #创作')
    expect(wrapper.find('[data-testid="open-record-overdue"]').exists()).toBe(false)
  })

  it('counts on every 30 seconds and stops ending after 24 hours', async () => {
    vi.useFakeTimers({
      now: Date.parse(at('2026-03-11', '22:59')) + 40_000,
      toFake: ['Date', 'setInterval', 'clearInterval'],
    })
    const { wrapper } = mountCard()
    expect(wrapper.get('[data-testid="open-record-heading"]').text()).toContain('已 23 小时 59 分')
    expect(wrapper.get('[data-testid="open-record-end"]').attributes('disabled')).toBeUndefined()
    vi.advanceTimersByTime(30_000)
    await flushPromises()
    expect(wrapper.get('[data-testid="open-record-heading"]').text()).toContain('已 24 小时 0 分')
    vi.advanceTimersByTime(30_000)
    await flushPromises()
    expect(wrapper.get('[data-testid="open-record-overdue"]').text()).toBe(
      '已超过 24 小时，请放弃后在输入框里补记完整的开始和结束时间。',
    )
    expect(wrapper.get('[data-testid="open-record-end"]').attributes('disabled')).toBeDefined()
    expect(wrapper.get('[data-testid="open-record-discard"]').attributes('disabled')).toBeUndefined()
  })

  it('is empty without an open record', () => {
    signIn({ ...owner, settings: { timezone: ZONE } }, 'tok-a')
    const { wrapper } = mountCard()
    expect(wrapper.find('[data-testid="open-record-card"]').exists()).toBe(false)
  })
})
