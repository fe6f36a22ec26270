import { describe, expect, it } from 'vitest'
import { classifyFailure } from './saveOutcome'
import { RecordStoreError, RECORD_SESSION_CHANGED } from '../store'

const http = (status: number) => ({ response: { status, data: {} } })

describe('save failure classification', () => {
  it.each([
    ['a 409 overlap', http(409), 'refused'],
    ['a 400 validation error', http(400), 'refused'],
    ['a changed session', new RecordStoreError('x', RECORD_SESSION_CHANGED), 'refused'],
    ['a reply that says not saved', new RecordStoreError('x'), 'refused'],
    ['a 408 timeout', http(408), 'unknown'],
    ['a 500', http(500), 'unknown'],
    ['a network error', new Error('Network Error'), 'unknown'],
  ])('%s after sending is %s', (_name, error, kind) => {
    expect(classifyFailure(error, true)).toBe(kind)
  })

  it('a failure before sending is never unknown', () => {
    expect(classifyFailure(new Error('x'), false)).toBe('notSent')
  })
})
