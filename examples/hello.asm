; hello.asm: a small program to measure
comment ~
  Everything up to the closing
  delimiter is a remark.
~
start:  mov ah, 9
        mov dx, msg
        int 21h         ; print the message

msg     db 'Hello, world', 13, 10, '$'
