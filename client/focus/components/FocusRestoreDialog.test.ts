import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h } from 'vue'
import ChoiceHost from '@/core/frame/ChoiceHost.vue'
import { i18n } from '@/core/i18n'
import type { StoredSession } from '../timerMath'
import FocusRestoreDialog from './FocusRestoreDialog.vue'

const session = {
  todoId: null,
  todoTitle: '',
  currentTodo: null,
  mode: 'free',
  customMinutes: 25,
  freeLimitMinutes: 180,
  phaseStartMs: Date.UTC(2027, 0, 3, 2, 0),
  workAccMs: 0,
  recordedWorkMs: 0,
  pomodoroPhase: 'work',
  workCount: 0,
  sessionStartMs: Date.UTC(2027, 0, 3, 2, 0),
} as StoredSession

function mountDialog() {
  const events: string[] = []
  const wrapper = mount(
    defineComponent({
      setup: () => () => [
        h(FocusRestoreDialog, {
          pending: { session, elapsedMs: 20 * 60_000 },
          onDiscard: () => events.push('discard'),
          onSave: () => events.push('save'),
          onResume: () => events.push('resume'),
        }),
        h(ChoiceHost),
      ],
    }),
    { attachTo: document.body, global: { plugins: [i18n] } },
  )
  return { wrapper, events }
}

const button = (testId: string) => document.querySelector<HTMLButtonElement>(`[data-testid="${testId}"]`)

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the dialog of a focus session left running', () => {
  it('puts the focus on resuming, so a reflexive Enter keeps the session', async () => {
    const { wrapper } = mountDialog()
    await flushPromises()
    expect(document.activeElement).toBe(button('focus-restore-resume'))
    wrapper.unmount()
  })

  it.each([
    ['keeping it', 'choice-cancel', []],
    ['confirming', 'choice-confirm', ['discard']],
  ])('asks before discarding; %s answers', async (_, answer, emitted) => {
    const { wrapper, events } = mountDialog()
    await flushPromises()
    button('focus-restore-discard')!.click()
    await flushPromises()
    expect(document.querySelector('[data-testid="choice-message"]')?.textContent).toContain('20')
    expect(events).toEqual([])
    // The harmless answer is the one focused.
    expect(document.activeElement).toBe(button('choice-cancel'))
    button(answer)!.click()
    await flushPromises()
    expect(events).toEqual(emitted)
    wrapper.unmount()
  })
})
