import { describe, expect, it } from 'vitest'
import { classifyFailure, saveFailureText } from './saveOutcome'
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

describe('the text of a failed save', () => {
  const reply = (status: number, message?: string) => ({
    response: { status, data: message ? { message } : {} },
    message: `Request failed with status code ${status}`,
  })

  it.each([
    ['a 408', reply(408, 'x'), '请求超时：记录内容过长，服务器处理超时。请精简内容或分成多条记录。'],
    ['a 422 with words', reply(422, '内容不合规'), '内容不合规'],
    ['a 418 without words', reply(418), '保存失败（错误代码 418）：Request failed with status code 418'],
    [
      'a client timeout',
      { code: 'ECONNABORTED', message: 'timeout of 10000ms exceeded' },
      '请求超时：网络响应缓慢或记录内容过长。请检查网络连接或精简内容。',
    ],
    ['a plain error', new Error('磁盘已满'), '保存失败：磁盘已满'],
    ['nothing readable', null, '保存失败，请重试'],
  ])('after %s', (_name, error, text) => {
    expect(saveFailureText(error)).toBe(text)
  })
})
