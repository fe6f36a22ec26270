// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { answerChoice, askChoice, askConfirm, choiceQueue } from './choice'

describe('in-app choices', () => {
  it('answers questions one by one in the order they were asked', async () => {
    const first = askChoice({ message: 'a', options: [{ id: 'x', label: 'X' }] })
    const second = askChoice({ message: 'b', options: [{ id: 'y', label: 'Y' }] })
    expect(choiceQueue.map((c) => c.message)).toEqual(['a', 'b'])
    answerChoice(choiceQueue[0].id, 'x')
    answerChoice(choiceQueue[0].id, null)
    await expect(first).resolves.toBe('x')
    await expect(second).resolves.toBeNull()
    expect(choiceQueue).toHaveLength(0)
  })

  it.each([
    ['confirm', true],
    ['cancel', false],
    [null, false],
  ])('a yes/no question answered %s gives %s', async (answer, expected) => {
    const asked = askConfirm({ message: 'm', confirm: 'OK', cancel: 'No' })
    answerChoice(choiceQueue[0].id, answer)
    await expect(asked).resolves.toBe(expected)
  })

  it('ignores an answer to a question that is already gone', () => {
    answerChoice(12345, 'x')
    expect(choiceQueue).toHaveLength(0)
  })
})
