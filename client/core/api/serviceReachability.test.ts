import { describe, expect, it } from 'vitest'
import { serviceAnswers } from './serviceReachability'

const refused = (response?: unknown) => () => Promise.reject(Object.assign(new Error('x'), { response }))

describe('whether the service answers', () => {
  it.each([
    ['the browser is online: no probe is needed', true, () => Promise.reject(new Error('not asked')), true],
    ['offline browser, the local service answers', false, () => Promise.resolve({ success: true }), true],
    ['offline browser, the service answers with a refusal', false, refused({ status: 503 }), true],
    ['offline browser, no reply at all', false, refused(undefined), false],
  ])('%s', async (_name, browserOnline, probe, expected) => {
    expect(await serviceAnswers(() => browserOnline, probe)).toBe(expected)
  })
})
