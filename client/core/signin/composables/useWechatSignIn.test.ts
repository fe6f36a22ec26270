import { describe, expect, it } from 'vitest'
import { isWebAddress } from './useWechatSignIn'

describe('the WeChat authorisation address', () => {
  it.each([
    ['https://open.example.com/connect?appid=1', true],
    ['http://127.0.0.1:3000/auth', true],
    ['javascript:alert(1)', false],
    ['data:text/html,<script>1</script>', false],
    ['/relative/path', false],
    ['', false],
  ])('%j may take over the window: %s', (address, allowed) => {
    expect(isWebAddress(address)).toBe(allowed)
  })
})
