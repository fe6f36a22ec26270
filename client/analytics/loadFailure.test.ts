import { describe, expect, it } from 'vitest'
import { ApiError } from '@/core/api/errorSanitizer'
import { loadFailureText, ServiceRefusal } from './loadFailure'

describe('the text of a failed analytics load', () => {
  it.each([
    ['a transport failure', new ApiError('Network Error'), '数据加载失败'],
    [
      'a 500 without a message',
      new ApiError('Request failed with status code 500', { response: { status: 500, data: {} } }),
      '数据加载失败',
    ],
    [
      'a 500 with the service’s message',
      new ApiError('Request failed with status code 500', {
        response: { status: 500, data: { message: '统计服务暂不可用' } },
      }),
      '统计服务暂不可用',
    ],
    ['a refusal with a message', new ServiceRefusal('日期范围不正确'), '日期范围不正确'],
    ['a refusal without one', new ServiceRefusal(''), '数据加载失败'],
    ['any other error', new TypeError('Cannot read properties of undefined'), '数据加载失败'],
  ])('%s', (_name, failure, text) => {
    expect(loadFailureText(failure, '数据加载失败')).toBe(text)
  })
})
